#pragma once
// The setting "Keys Type at the Caret": off (the default), an on-screen key
// appends its code at the end of the document; on, it goes in at the caret
// and replaces a selection, as a typed key does. Kept in the user's
// settings ("Tulivo"/"Tulivo").

class RichTextBox;

bool keysTypeAtCaret();
void setKeysTypeAtCaret(bool on);
// Forgets the value read, so the next question reads the settings again (tests).
void reloadKeysTypeAtCaret();

// Puts `code` in at the caret, over the selection, in the format typing
// would give it, as one step of undo, and gives the box the focus.
void typeKeyAtCaret(RichTextBox *box, int code);

#pragma once
// Recovery copies of the open documents, so that a crash loses no typing.

// Off unless the program itself turns it on at start-up, so that frames made
// by tests write nothing and offer nothing.
void setRecoveryCopiesEnabled(bool enabled);
bool recoveryCopiesEnabled();

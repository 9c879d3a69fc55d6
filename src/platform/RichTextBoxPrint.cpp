#include "RichTextBox.h"

// Printing comes with the document files work.
void RichTextBox::SelPrint(QPrinter *) const {}

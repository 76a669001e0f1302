#pragma once

class QFileDialog;

namespace virelo {

// Qt's own file dialog cuts its columns to a fixed width ("44…es" for a size): these columns
// take the width of what they show, the file name the rest. A dialog of the desktop's own
// has no such columns and is left as it is.
void fitFileDialogColumns(QFileDialog& dialog);

}  // namespace virelo

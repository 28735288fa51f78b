#pragma once
// The "Replace text" dialog: the search dialog with the replacement text.
#include "editing/dlgSearchText.h"

class TTextReplaceDialog : public TTextSearchDialog {
    Q_OBJECT
public:
    explicit TTextReplaceDialog(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QComboBox* cbReplaceText = nullptr;
};

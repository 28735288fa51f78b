#pragma once
// The "Find and Replace" window of the folder search. It is made once and
// kept, so its fields hold what the user typed last.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFindReplaceF : public QDialog {
    Q_OBJECT
public:
    explicit TFindReplaceF(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* edFind = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edReplace = nullptr;
    QCheckBox* ckCase = nullptr;
    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel
};

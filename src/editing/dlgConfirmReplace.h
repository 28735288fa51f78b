#pragma once
// "Confirm replace": the question asked about each occurrence of a replace run.
#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

class TConfirmReplaceDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog's results beside QDialog's Rejected (Cancel).
    enum Result { Unanswered = -1, Yes = QDialog::Accepted, No, YesToAll };

    explicit TConfirmReplaceDialog(QWidget* parent = nullptr);

    void setSearchText(const std::string& text);

    QLabel* Image1 = nullptr;
    QLabel* lblConfirmation = nullptr;
    QPushButton* btnReplace = nullptr;
    QPushButton* btnSkip = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnReplaceAll = nullptr;
};

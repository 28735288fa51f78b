#pragma once
#include "platform/dialogs/UserDialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

// The dialogs a user sees: Qt's message, input, file, colour and font dialogs.
class QtUserDialogs : public UserDialogs {
public:
    explicit QtUserDialogs(QString title);
    ~QtUserDialogs() override;

    // Boxes belong to the window the user works in, else to this one while
    // it exists.
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    DialogAnswer confirm(const std::string& text, bool withCancel) override;
    DialogAnswer choose(const std::string& text, const std::array<std::string, 3>& captions) override;
    std::optional<std::string> inputBox(
        const std::string& caption, const std::string& prompt, const std::string& value) override;
    std::optional<std::string> openFileName(const FileDialogRequest& request) override;
    std::vector<std::string> openFileNames(const FileDialogRequest& request) override;
    std::optional<std::string> saveFileName(const FileDialogRequest& request) override;
    std::optional<std::string> selectFolder(const std::string& caption, const std::string& start) override;
    std::optional<QColor> selectColor(const QColor& initial) override;
    std::optional<QFont> selectFont(const QFont& initial) override;
    bool showModal(QDialog& dialog) override;
    bool selectPrinter(QPrinter& printer) override;

private:
    QWidget* owner() const;

    QString title_;
    QPointer<QWidget> parent_;
    // The last window other than a dialog that was active: the one a dialog
    // that just closed gives the focus back to, before the window system
    // says so.
    QPointer<QWidget> lastWorkWindow_;
    std::unique_ptr<QObject> focusWatch_; // ends the watch with this object
};

#pragma once
// Dialogs for a run nobody watches: notices and errors are written to a
// stream, and every question is answered as if the user had cancelled it.
#include "platform/dialogs/UserDialogs.h"

#include <cstdio>

class UnattendedUserDialogs : public UserDialogs {
public:
    explicit UnattendedUserDialogs(std::FILE* out = stderr)
        : out_(out)
    {
    }

    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    DialogAnswer confirm(const std::string& text, bool withCancel = false) override;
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
    void write(const char* kind, const std::string& text);
    std::FILE* out_;
};

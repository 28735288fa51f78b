#pragma once
#include "platform/dialogs/UserDialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// Answers the program's questions from a list prepared by the test, in order.
// A question that is not next on the list fails the test; so does a list that is
// not used up when the object goes. Every question asked is kept in asked().
class ScriptedUserDialogs : public UserDialogs {
public:
    ~ScriptedUserDialogs() override;

    // `containing` must occur in the text shown (the prompt, for input boxes).
    // `whileShown` runs while the notice is up, as a user acting then would.
    void expectMessage(std::string containing, std::function<void()> whileShown = {});
    void expectError(std::string containing);
    void expectConfirm(std::string containing, DialogAnswer answer);
    void expectInput(std::string containing, std::optional<std::string> answer);
    void expectOpenFile(std::optional<std::string> answer);
    void expectOpenFiles(std::vector<std::string> answer);
    void expectSaveFile(std::optional<std::string> answer);
    void expectFolder(std::optional<std::string> answer);
    void expectColor(std::optional<QColor> answer);
    void expectFont(std::optional<QFont> answer);
    // A window of the program shown modally, by its caption: `fill` acts on it as
    // the user would, then it closes with OK (accept) or Cancel.
    void expectModal(std::string caption, std::function<void(QDialog&)> fill, bool accept);
    // The print dialog: `choose` sets the printer up as the user would (a PDF
    // file, say), then the dialog closes with Print, or with Cancel.
    void expectPrinter(std::function<void(QPrinter&)> choose, bool accept);

    const std::vector<std::string>& asked() const { return asked_; }
    bool done() const { return queue_.empty(); }
    // What the last open or save dialog was asked to start with.
    const FileDialogRequest& lastFileRequest() const { return lastFileRequest_; }
    // The text the last input box opened with.
    const std::string& lastInputValue() const { return lastInputValue_; }
    // The colour the last colour dialog was asked to start at.
    const QColor& lastColorStart() const { return lastColorStart_; }

    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    DialogAnswer confirm(const std::string& text, bool withCancel) override;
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
    enum class Kind {
        Message,
        Error,
        Confirm,
        Input,
        OpenFile,
        OpenFiles,
        SaveFile,
        Folder,
        Color,
        Font,
        Modal,
        Printer
    };
    struct Expected {
        Expected(Kind k, std::string c)
            : kind(k)
            , containing(std::move(c))
        {
        }
        Kind kind;
        std::string containing;
        DialogAnswer answer = DialogAnswer::Ok;
        std::optional<std::string> text;
        std::vector<std::string> texts;
        std::optional<QColor> color;
        std::optional<QFont> font;
        std::function<void()> whileShown;
        std::function<void(QDialog&)> fill;
        std::function<void(QPrinter&)> choosePrinter;
    };
    // Takes the next expectation if it is of this kind and its text matches.
    std::optional<Expected> take(Kind kind, const std::string& shown);

    std::deque<Expected> queue_;
    std::vector<std::string> asked_;
    FileDialogRequest lastFileRequest_;
    std::string lastInputValue_;
    QColor lastColorStart_;
};

} // namespace testsupport

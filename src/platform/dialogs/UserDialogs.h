#pragma once
#include <QColor>
#include <QFont>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QPrinter;

enum class DialogAnswer { Ok, Yes, No, Cancel };

// What an open or save dialog starts with. filter uses Qt's form:
// "Pages (*.htm *.html);;All files (*)".
struct FileDialogRequest {
    std::string title;
    std::string folder;
    std::string fileName;
    std::string filter;
    std::string defaultSuffix;
};

// Every question the program asks its user goes through here, so that tests can
// answer them in order and notice a question nobody expected.
// Texts are the program's byte strings, shown as UTF-8; paths are local paths.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // Plain notice with OK.
    virtual void showMessage(const std::string& text) = 0;
    // The application's error report: a box titled with the application title.
    virtual void showError(const std::string& text) = 0;
    // Yes/No, or Yes/No/Cancel when withCancel; closing the box counts as the last button.
    virtual DialogAnswer confirm(const std::string& text, bool withCancel = false) = 0;
    // A question whose three answers have captions of their own ("Recover",
    // "Discard", "Later"): Yes, No and Cancel stand for the first, the second
    // and the third. Without captions of its own it is the Yes/No/Cancel box.
    virtual DialogAnswer choose(const std::string& text, const std::array<std::string, 3>& captions)
    {
        (void)captions;
        return confirm(text, true);
    }
    // Input box; nothing when cancelled.
    virtual std::optional<std::string> inputBox(
        const std::string& caption, const std::string& prompt, const std::string& value)
        = 0;
    virtual std::optional<std::string> openFileName(const FileDialogRequest& request) = 0;
    virtual std::vector<std::string> openFileNames(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> selectFolder(const std::string& caption, const std::string& start) = 0;
    virtual std::optional<QColor> selectColor(const QColor& initial) = 0;
    virtual std::optional<QFont> selectFont(const QFont& initial) = 0;
    // One of the program's own windows, shown modally; true when it closes with OK.
    virtual bool showModal(QDialog& dialog) = 0;
    // The desktop's print dialog, set up on `printer`; true when the user
    // chose to print (to a printer or a file).
    virtual bool selectPrinter(QPrinter& printer) = 0;
};

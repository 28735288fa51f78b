/*
 * Answers the UserDialogs requests with no user present. Messages, errors and unanswered questions
 * are written as single lines to out_ and flushed at once. Questions get the answer a closed box
 * would give. The input, file, folder, colour, font, modal-dialog and printer requests here return
 * nullopt, an empty list or false, so callers take the cancelled path.
 */
#include "platform/dialogs/UnattendedUserDialogs.h"

void UnattendedUserDialogs::write(const char* kind, const std::string& text)
{
    // kind is printed straight before the text, so the empty prefix gives a bare message line; the
    // flush puts each line out before the call returns.
    std::fprintf(out_, "%s%s\n", kind, text.c_str());
    std::fflush(out_);
}

void UnattendedUserDialogs::showMessage(const std::string& text)
{
    write("", text);
}

void UnattendedUserDialogs::showError(const std::string& text)
{
    write("Error: ", text);
}

DialogAnswer UnattendedUserDialogs::confirm(const std::string& text, bool withCancel)
{
    // Closing a question box counts as its last button.
    write("Not answered: ", text);
    // With a Cancel button the answer is Cancel, otherwise No.
    return withCancel ? DialogAnswer::Cancel : DialogAnswer::No;
}

std::optional<std::string> UnattendedUserDialogs::inputBox(const std::string&, const std::string&, const std::string&)
{
    return std::nullopt;
}

std::optional<std::string> UnattendedUserDialogs::openFileName(const FileDialogRequest&)
{
    return std::nullopt;
}

std::vector<std::string> UnattendedUserDialogs::openFileNames(const FileDialogRequest&)
{
    return {};
}

std::optional<std::string> UnattendedUserDialogs::saveFileName(const FileDialogRequest&)
{
    return std::nullopt;
}

std::optional<std::string> UnattendedUserDialogs::selectFolder(const std::string&, const std::string&)
{
    return std::nullopt;
}

std::optional<QColor> UnattendedUserDialogs::selectColor(const QColor&)
{
    return std::nullopt;
}

std::optional<QFont> UnattendedUserDialogs::selectFont(const QFont&)
{
    return std::nullopt;
}

bool UnattendedUserDialogs::showModal(QDialog&)
{
    return false;
}

bool UnattendedUserDialogs::selectPrinter(QPrinter&)
{
    return false;
}

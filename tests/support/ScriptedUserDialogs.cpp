#include "support/ScriptedUserDialogs.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace testsupport {

namespace {
const char* kindName(int k)
{
    static const char* names[] = { "message", "error", "confirmation", "input box", "open dialog", "multi-open dialog",
        "save dialog", "folder dialog", "colour dialog", "font dialog", "modal window", "print dialog" };
    return names[k];
}
} // namespace

ScriptedUserDialogs::~ScriptedUserDialogs()
{
    for (const auto& e : queue_)
        ADD_FAILURE() << "expected " << kindName(int(e.kind)) << " \"" << e.containing << "\" was never shown";
}

void ScriptedUserDialogs::expectMessage(std::string c, std::function<void()> whileShown)
{
    Expected e(Kind::Message, std::move(c));
    e.whileShown = std::move(whileShown);
    queue_.push_back(std::move(e));
}
void ScriptedUserDialogs::expectError(std::string c)
{
    queue_.emplace_back(Kind::Error, std::move(c));
}
void ScriptedUserDialogs::expectConfirm(std::string c, DialogAnswer a)
{
    Expected e(Kind::Confirm, std::move(c));
    e.answer = a;
    queue_.push_back(std::move(e));
}
void ScriptedUserDialogs::expectInput(std::string c, std::optional<std::string> a)
{
    Expected e(Kind::Input, std::move(c));
    e.text = std::move(a);
    queue_.push_back(std::move(e));
}
void ScriptedUserDialogs::expectOpenFile(std::optional<std::string> a)
{
    Expected e(Kind::OpenFile, {});
    e.text = std::move(a);
    queue_.push_back(std::move(e));
}
void ScriptedUserDialogs::expectOpenFiles(std::vector<std::string> a)
{
    Expected e(Kind::OpenFiles, {});
    e.texts = std::move(a);
    queue_.push_back(std::move(e));
}
void ScriptedUserDialogs::expectSaveFile(std::optional<std::string> a)
{
    Expected e(Kind::SaveFile, {});
    e.text = std::move(a);
    queue_.push_back(std::move(e));
}
void ScriptedUserDialogs::expectFolder(std::optional<std::string> a)
{
    Expected e(Kind::Folder, {});
    e.text = std::move(a);
    queue_.push_back(std::move(e));
}
void ScriptedUserDialogs::expectColor(std::optional<QColor> a)
{
    Expected e(Kind::Color, {});
    e.color = a;
    queue_.push_back(std::move(e));
}
void ScriptedUserDialogs::expectFont(std::optional<QFont> a)
{
    Expected e(Kind::Font, {});
    e.font = std::move(a);
    queue_.push_back(std::move(e));
}

void ScriptedUserDialogs::expectModal(std::string caption, std::function<void(QDialog&)> fill, bool accept)
{
    Expected e(Kind::Modal, std::move(caption));
    e.fill = std::move(fill);
    e.answer = accept ? DialogAnswer::Ok : DialogAnswer::Cancel;
    queue_.push_back(std::move(e));
}

std::optional<ScriptedUserDialogs::Expected> ScriptedUserDialogs::take(Kind kind, const std::string& shown)
{
    asked_.push_back(std::string(kindName(int(kind))) + ": " + shown);
    if (queue_.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(int(kind)) << ": \"" << shown << "\"";
        return std::nullopt;
    }
    Expected e = queue_.front();
    if (e.kind != kind || shown.find(e.containing) == std::string::npos) {
        ADD_FAILURE() << "expected " << kindName(int(e.kind)) << " \"" << e.containing << "\" but got "
                      << kindName(int(kind)) << ": \"" << shown << "\"";
        return std::nullopt;
    }
    queue_.pop_front();
    return e;
}

void ScriptedUserDialogs::showMessage(const std::string& text)
{
    auto e = take(Kind::Message, text);
    if (e && e->whileShown)
        e->whileShown();
}
void ScriptedUserDialogs::showError(const std::string& text)
{
    take(Kind::Error, text);
}

DialogAnswer ScriptedUserDialogs::confirm(const std::string& text, bool withCancel)
{
    auto e = take(Kind::Confirm, text);
    if (!e)
        return withCancel ? DialogAnswer::Cancel : DialogAnswer::No;
    return e->answer;
}

std::optional<std::string> ScriptedUserDialogs::inputBox(
    const std::string& caption, const std::string& prompt, const std::string& value)
{
    lastInputValue_ = value;
    auto e = take(Kind::Input, caption + " | " + prompt);
    return e ? e->text : std::nullopt;
}

std::optional<std::string> ScriptedUserDialogs::openFileName(const FileDialogRequest& r)
{
    lastFileRequest_ = r;
    auto e = take(Kind::OpenFile, r.title);
    return e ? e->text : std::nullopt;
}

std::vector<std::string> ScriptedUserDialogs::openFileNames(const FileDialogRequest& r)
{
    lastFileRequest_ = r;
    auto e = take(Kind::OpenFiles, r.title);
    return e ? e->texts : std::vector<std::string> {};
}

std::optional<std::string> ScriptedUserDialogs::saveFileName(const FileDialogRequest& r)
{
    lastFileRequest_ = r;
    auto e = take(Kind::SaveFile, r.title);
    return e ? e->text : std::nullopt;
}

std::optional<std::string> ScriptedUserDialogs::selectFolder(const std::string& caption, const std::string&)
{
    auto e = take(Kind::Folder, caption);
    return e ? e->text : std::nullopt;
}

std::optional<QColor> ScriptedUserDialogs::selectColor(const QColor& initial)
{
    lastColorStart_ = initial;
    auto e = take(Kind::Color, {});
    return e ? e->color : std::nullopt;
}

std::optional<QFont> ScriptedUserDialogs::selectFont(const QFont&)
{
    auto e = take(Kind::Font, {});
    return e ? e->font : std::nullopt;
}

bool ScriptedUserDialogs::showModal(QDialog& dialog)
{
    auto e = take(Kind::Modal, dialog.windowTitle().toStdString());
    if (!e)
        return false;
    if (e->fill)
        e->fill(dialog);
    return e->answer == DialogAnswer::Ok;
}

void ScriptedUserDialogs::expectPrinter(std::function<void(QPrinter&)> choose, bool accept)
{
    Expected e(Kind::Printer, {});
    e.choosePrinter = std::move(choose);
    e.answer = accept ? DialogAnswer::Ok : DialogAnswer::Cancel;
    queue_.push_back(std::move(e));
}

bool ScriptedUserDialogs::selectPrinter(QPrinter& printer)
{
    auto e = take(Kind::Printer, {});
    if (!e)
        return false;
    if (e->choosePrinter)
        e->choosePrinter(printer);
    return e->answer == DialogAnswer::Ok;
}

} // namespace testsupport

#include "shell/EditorOptions.h"

#include "base/Documents.h"
#include "base/IniFile32.h"
#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// Asks for a whole number; nothing when cancelled.
std::optional<std::int32_t> askNumber(Workbench& w, const char* caption, const char* prompt, int current, bool complain)
{
    auto answer = w.dialogs().inputBox(caption, prompt, std::to_string(current));
    if (!answer)
        return std::nullopt;
    std::int32_t value = 0;
    if (!TIniFile32::ParseInteger(*answer, value)) {
        if (complain)
            throw QuorvelError(*answer + " is not a valid integer");
        return std::nullopt;
    }
    return value;
}

// Commands that save, close, export or print the text in the editor.
constexpr const char* kDocumentCommands[]
    = { "Save1", "SaveAs1", "Close1", "btnsave", "btnclose", "ExportasHTML1", "ExportasRTF1", "PrintPreview1" };

} // namespace

TEditorOptions::TEditorOptions(Workbench& workbench)
    : QObject(&workbench.mainWindow())
    , w_(workbench)
{
    w_.bindCommand("Small1", [this] { Small1Click(); });
    w_.bindCommand("Medium1", [this] { Medium1Click(); });
    w_.bindCommand("Large1", [this] { Large1Click(); });
    w_.bindCommand("TabWidth1", [this] { TabWidth1Click(); });
    w_.bindCommand("HorizontalScrollWidth1", [this] { HorizontalScrollWidth1Click(); });
    w_.bindCommand("Linenumberdigits1", [this] { Linenumberdigits1Click(); });
    w_.bindCommand("SelectionModeNormal1", [this] { SelectionModeNormal1Click(); });
    w_.bindCommand("SelectionModeLine1", [this] { SelectionModeLine1Click(); });
    w_.bindCommand("SeelctionModeColumn1", [this] { SeelctionModeColumn1Click(); });
    connect(&w_.editor(), &SourceEditor::caretMoved, this, &TEditorOptions::editorStatusChange);

    using Command = void (*)(SourceEditor&);
    const std::pair<const char*, Command> editorCommands[] = {
        { "Undo1", [](SourceEditor& e) { e.undo(); } },
        { "Redo1", [](SourceEditor& e) { e.redo(); } },
        { "Cut1", [](SourceEditor& e) { e.cut(); } },
        { "CopyText1", [](SourceEditor& e) { e.copy(); } },
        { "Paste1", [](SourceEditor& e) { e.paste(); } },
        { "SelectAll1", [](SourceEditor& e) { e.selectAll(); } },
    };
    for (const auto& [name, command] : editorCommands)
        w_.bindCommand(QString::fromLatin1(name), [this, c = command] { c(w_.editor()); });
    if (QMenu* edit = w_.menu(QStringLiteral("Edit1")))
        connect(edit, &QMenu::aboutToShow, this, &TEditorOptions::Edit1Popup);

    TDocuments& docs = w_.docs();
    connect(&docs, &TDocuments::documentShown, this, &TEditorOptions::enableDocumentCommands);
    connect(&docs, &TDocuments::currentFileChanged, this, &TEditorOptions::enableDocumentCommands);
    connect(&docs, &TDocuments::documentsClosed, this, &TEditorOptions::enableDocumentCommands);
    // The editor tells of a change before it is made: text being typed makes
    // a document at once, and the text as it then stands is looked at after.
    connect(&w_.editor(), &SourceEditor::textChanged, this, [this] { setDocumentCommands(true); });
    connect(
        &w_.editor(), &SourceEditor::textChanged, this, &TEditorOptions::enableDocumentCommands, Qt::QueuedConnection);
}

void TEditorOptions::enableDocumentCommands()
{
    const TDocuments& docs = w_.docs();
    const bool named = !docs.currentFileName().empty();
    const bool document = named || !docs.documents().empty() || w_.editor().textSize() > 0;
    setDocumentCommands(document);
    w_.action(QStringLiteral("Filename1"))->setEnabled(named);
}

void TEditorOptions::setDocumentCommands(bool enabled)
{
    for (const char* name : kDocumentCommands)
        w_.action(QString::fromLatin1(name))->setEnabled(enabled);
}

void TEditorOptions::Edit1Popup()
{
    const SourceEditor& e = w_.editor();
    w_.action(QStringLiteral("Undo1"))->setEnabled(e.isUndoAvailable());
    w_.action(QStringLiteral("Redo1"))->setEnabled(e.isRedoAvailable());
    w_.action(QStringLiteral("Cut1"))->setEnabled(e.hasSelectedText() && !e.isReadOnly());
    w_.action(QStringLiteral("CopyText1"))->setEnabled(e.hasSelectedText());
    w_.action(QStringLiteral("Paste1"))->setEnabled(!e.isReadOnly());
}

void TEditorOptions::Small1Click()
{
    w_.editor().setFontPoints(8);
}
void TEditorOptions::Medium1Click()
{
    w_.editor().setFontPoints(10);
}
void TEditorOptions::Large1Click()
{
    w_.editor().setFontPoints(12);
}

void TEditorOptions::TabWidth1Click()
{
    auto n = askNumber(w_, "Quorvel Tab Width", "Enter new tab width (>=2):", w_.editor().tabWidthSetting(), true);
    if (n && *n >= 2)
        w_.editor().setTabWidthSetting(*n);
}

void TEditorOptions::HorizontalScrollWidth1Click()
{
    auto n = askNumber(w_, "Quorvel Horizontal Scroll Width",
        "Enter new horizontal scroll width (80-32767):", w_.editor().scrollWidthChars(), true);
    if (n && *n >= 80 && *n <= 32767)
        w_.editor().setScrollWidthChars(*n);
}

void TEditorOptions::Linenumberdigits1Click()
{
    auto n = askNumber(w_, "Quorvel Line numbers", "Enter number of digits", w_.editor().gutterDigits(), false);
    if (n)
        w_.editor().setGutterDigits(std::clamp<std::int32_t>(*n, 2, 12));
}

void TEditorOptions::SelectionModeNormal1Click()
{
    w_.editor().setSelectionMode(SourceEditor::SelectionMode::Normal);
}
void TEditorOptions::SelectionModeLine1Click()
{
    w_.editor().setSelectionMode(SourceEditor::SelectionMode::Line);
}
void TEditorOptions::SeelctionModeColumn1Click()
{
    w_.editor().setSelectionMode(SourceEditor::SelectionMode::Column);
}

void TEditorOptions::editorStatusChange(int line, int column)
{
    QString text = QString::number(line) + QStringLiteral(": ") + QString::number(column);
    if (currentModified && currentModified())
        text += QStringLiteral("   Modified");
    w_.setStatusText(1, text);
}

#include "libraries/CodeLibrary.h"

#include "base/IniFile32.h"
#include "base/PageParts.h"
#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "libraries/LibraryLists.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"

#include <QComboBox>

namespace {

constexpr int kFragmentListHeight = 240; // pixels, against the copy box below
constexpr int kCopyBoxHeight = 160;
constexpr int kCopyRowHeight = 19;
constexpr int kCopyFontPixels = 17;
const std::string kCrLf = "\r\n";
const std::string kLineMark = "~~";

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

QString shown(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::string bytesOf(const QVariant& v)
{
    const QByteArray b = v.toByteArray();
    return std::string(b.constData(), std::size_t(b.size()));
}

std::string trimmed(const std::string& s)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// A list entry holding its line as bytes.
void setEntry(QListWidgetItem& item, const std::string& line)
{
    item.setText(shown(line));
    item.setData(pageparts::kLineBytesRole, QByteArray(line.data(), qsizetype(line.size())));
}

} // namespace

namespace libraries {

std::string EncodeLines(std::string text)
{
    return replaceAll(std::move(text), kCrLf, kLineMark);
}

std::string DecodeLines(std::string text)
{
    return replaceAll(std::move(text), kLineMark, kCrLf);
}

} // namespace libraries

TCodeLibrary::TCodeLibrary(Workbench& workbench)
    : w_(workbench)
{
    buildPage();
    connect(codesections, &QComboBox::activated, this, [this] { w_.runCommand([this] { codesectionsChange(); }); });
    connect(codebox, &QListWidget::itemDoubleClicked, this, [this] { w_.runCommand([this] { codeboxDblClick(); }); });
    connect(codebox, &TInsertList::enterPressed, this, [this] { w_.runCommand([this] { codeboxDblClick(); }); });
    connect(copybox, &QListWidget::itemDoubleClicked, this, [this] { w_.runCommand([this] { copyboxDblClick(); }); });
    copybox->acceptsDrag = [this](const QMimeData*, const QObject* source) { return copyboxDragOver(source); };
    connect(copybox, &TInsertList::dragDropped, this, [this] { w_.runCommand([this] { copyboxDragDrop(); }); });

    const std::pair<const char*, void (TCodeLibrary::*)()> commands[] = {
        { "Add4", &TCodeLibrary::Add4Click },
        { "AddCode1", &TCodeLibrary::AddCode1Click },
        { "UpdateCode1", &TCodeLibrary::UpdateCode1Click },
        { "DeleteCode1", &TCodeLibrary::DeleteCode1Click },
        { "Rename1", &TCodeLibrary::Rename1Click },
        { "Code1", &TCodeLibrary::Code1Click },
        { "Delete4", &TCodeLibrary::Delete4Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
}

void TCodeLibrary::buildPage()
{
    using namespace pageparts;
    codesections = named<QComboBox>("codesections", "Code Sections");
    codebox = named<TInsertList>("codebox", "Code Fragments");
    codebox->setItemDelegate(new TCodeRowDelegate(codebox));
    codebox->setUniformItemSizes(true);
    // Rows show names only: the fragments' texts are no reason to scroll sideways.
    codebox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    copybox = named<TInsertList>("copybox", "Clipboard");
    QFont arial(QStringLiteral("Arial"));
    arial.setFamilies({ QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") });
    arial.setPixelSize(kCopyFontPixels);
    copybox->setFont(arial);
    copybox->setUniformItemSizes(true);
    copybox->setStyleSheet(QStringLiteral("QListWidget::item { height: %1px; }").arg(kCopyRowHeight));
    copybox->setAcceptDrops(true);
    copybox->setDropIndicatorShown(false);
    w_.attachPopup(codebox, QStringLiteral("PopupMenu1"));
    w_.attachPopup(codesections, QStringLiteral("sectionpop"));
    w_.attachPopup(copybox, QStringLiteral("copypop"));
    codetab = column(
        "codetab", { codesections, verticalSplit({ codebox, copybox }, { kFragmentListHeight, kCopyBoxHeight }) });
}

std::string TCodeLibrary::codeFile() const
{
    return w_.userPath("user/code.ini");
}

void TCodeLibrary::LoadCodeSections()
{
    std::vector<std::string> sections;
    TIniFile32(codeFile()).ReadSections(&sections);
    codesections->clear();
    for (const std::string& s : sections)
        codesections->addItem(shown(s), QByteArray(s.data(), qsizetype(s.size())));
    codesections->setCurrentIndex(-1);
}

void TCodeLibrary::LoadCodeSection(const std::string& section)
{
    std::vector<std::string> fragments;
    TIniFile32(codeFile()).ReadSectionValues(section, &fragments);
    pageparts::setByteLines(*codebox, fragments);
}

void TCodeLibrary::loadLibrary()
{
    LoadCodeSections();
    if (codesections->count() > 0) {
        codesections->setCurrentIndex(0);
        codesectionsChange();
    }
}

std::string TCodeLibrary::selectedSection() const
{
    const int i = codesections->currentIndex();
    return i < 0 ? std::string() : bytesOf(codesections->itemData(i));
}

void TCodeLibrary::SaveCodeSection()
{
    if (codesections->currentIndex() < 0)
        return;
    // Erased and written again in one write: a failed write keeps the old section.
    TIniFile32(codeFile()).ReplaceSection(selectedSection(), pageparts::byteLines(*codebox));
}

void TCodeLibrary::codesectionsChange()
{
    if (codesections->currentIndex() >= 0)
        LoadCodeSection(selectedSection());
}

void TCodeLibrary::Add4Click()
{
    const std::optional<std::string> name = w_.dialogs().inputBox("Quorvel Code", "Enter code section alias:", "");
    if (!name || name->empty())
        return;
    for (int i = 0; i < codesections->count(); ++i)
        if (vopStrings::SameText(bytesOf(codesections->itemData(i)), *name))
            throw QuorvelError("section " + *name + " allready exists");
    const int selected = codesections->currentIndex();
    codesections->addItem(shown(*name), QByteArray(name->data(), qsizetype(name->size())));
    codesections->setCurrentIndex(selected); // the new section is not selected
}

int TCodeLibrary::selectedFragment() const
{
    const QListWidgetItem* item = codebox->currentItem();
    return item && item->isSelected() ? codebox->row(item) : -1;
}

std::string TCodeLibrary::fragmentLine(int row) const
{
    return bytesOf(codebox->item(row)->data(pageparts::kLineBytesRole));
}

void TCodeLibrary::setFragmentLine(int row, const std::string& line)
{
    setEntry(*codebox->item(row), line);
}

void TCodeLibrary::codeboxDblClick()
{
    const int row = selectedFragment();
    if (row < 0)
        return;
    const std::string line = fragmentLine(row);
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return;
    w_.PutText(libraries::DecodeLines(line.substr(eq + 1)));
}

std::string TCodeLibrary::checkedName(const std::string& typed) const
{
    // The file keeps a name trimmed, up to its first "=", and a line that
    // starts with "[" may read as a section header.
    const std::string name = trimmed(typed);
    if (name.empty())
        throw QuorvelError("You did not enter a code name");
    if (name.find('=') != std::string::npos)
        throw QuorvelError("A code name cannot contain \"=\"");
    if (name.front() == '[')
        throw QuorvelError("A code name cannot begin with \"[\"");
    return name;
}

void TCodeLibrary::AddCode1Click()
{
    const std::string selected = w_.editor().selectedBytes();
    if (selected.empty())
        throw QuorvelError("You did not select any code to add");
    const std::string text = libraries::EncodeLines(selected);
    const std::optional<std::string> typed = w_.dialogs().inputBox("Quorvel", "Enter code name", "");
    if (!typed)
        return;
    const std::string name = checkedName(*typed);
    auto* item = new QListWidgetItem(codebox);
    setEntry(*item, name + "=" + text);
    SaveCodeSection();
}

void TCodeLibrary::UpdateCode1Click()
{
    const std::string selected = w_.editor().selectedBytes();
    if (selected.empty())
        throw QuorvelError("You did not select any code to update");
    const int row = selectedFragment();
    if (row < 0)
        throw QuorvelError("You did not select an item to update");
    if (w_.dialogs().confirm("Are you sure you want to update this item?") != DialogAnswer::Yes)
        return;
    setFragmentLine(row, vopStrings::NamePart(fragmentLine(row)) + "=" + libraries::EncodeLines(selected));
    SaveCodeSection();
}

void TCodeLibrary::DeleteCode1Click()
{
    const int row = selectedFragment();
    if (row < 0)
        throw QuorvelError("You did not select an item to delete");
    if (w_.dialogs().confirm("Are you sure you want to delete this item?") != DialogAnswer::Yes)
        return;
    delete codebox->takeItem(row);
    SaveCodeSection();
    w_.ShowEditor();
}

void TCodeLibrary::Rename1Click()
{
    const int row = selectedFragment();
    if (row < 0)
        throw QuorvelError("You did not select an item to rename");
    const std::string line = fragmentLine(row);
    const std::optional<std::string> typed
        = w_.dialogs().inputBox("Quorvel", "Enter new code name", vopStrings::NamePart(line));
    if (!typed)
        return;
    const std::string name = checkedName(*typed);
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return;
    setFragmentLine(row, name + line.substr(eq));
    SaveCodeSection();
    w_.ShowEditor();
}

void TCodeLibrary::Code1Click()
{
    w_.ShowEditor();
    w_.showPage(codetab);
    codebox->setFocus();
    if (codebox->count() > 0)
        codebox->setCurrentRow(0);
}

void TCodeLibrary::setCopyLines(const std::vector<std::string>& lines)
{
    pageparts::setByteLines(*copybox, lines);
}

std::vector<std::string> TCodeLibrary::copyLines() const
{
    return pageparts::byteLines(*copybox);
}

bool TCodeLibrary::copyboxDragOver(const QObject* source) const
{
    // The editor's own drags start on its viewport or on the editor itself.
    const QObject* editor = &w_.editor();
    return source && (source == editor || source->parent() == editor);
}

void TCodeLibrary::copyboxDragDrop()
{
    const std::string selected = w_.editor().selectedBytes();
    if (selected.empty())
        return;
    auto* item = new QListWidgetItem(copybox);
    setEntry(*item, libraries::EncodeLines(selected));
}

void TCodeLibrary::copyboxDblClick()
{
    const QListWidgetItem* item = copybox->currentItem();
    if (!item || !item->isSelected())
        return;
    // The editor comes forward, so that the text is seen going in.
    w_.PutText(libraries::DecodeLines(bytesOf(item->data(pageparts::kLineBytesRole))));
}

void TCodeLibrary::Delete4Click()
{
    QListWidgetItem* item = copybox->currentItem();
    if (item && item->isSelected())
        delete copybox->takeItem(copybox->row(item));
}

/*
 * Implements the scripting object's members for scripts and for local pages alike. A name maps
 * without regard to case to a dispatch identifier. invoke checks the member's kind and argument
 * count against kindOf, refuses oversized strings, flushes queued appends and hands over to call.
 * call acts on the workbench's editor, documents and dialogs, or on the host's links. Members from
 * FirstDrawing on go through a table of lambdas onto the picture canvas. The pages' side wraps the
 * same invoke and turns automation errors into std::runtime_error.
 */
#include "scripting/zaRada.h"

#include "base/Documents.h"
#include "base/Workbench.h"

#include "base/Paths.h"
#include "base/PictureCanvas.h"
#include "base/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "scripting/ScriptHost.h"

#include <QFileInfo>

#include <unordered_map>

#include <Qsci/qsciscintillabase.h>

using automation::Args;
using automation::DispId;
using automation::InvokeKind;
using automation::Variant;

namespace zarada {

namespace {

// Entry id - 1 is the name of dispatch identifier id, so this order must match Member and, from
// loadImageFile on, drawingMembers. Names that differ only in case would collide in names(), where
// emplace keeps the first.
const char* const memberNames[kMemberCount] = { "Text", "SelText", "Close", "Highlighter", "SelStart", "SelEnd", "Path",
    "LineText", "Lines", "LineCount", "Append", "debug", "debugclear", "Down", "OpenDialog", "SaveDialog",
    "SelectDirectory", "DirectoryFiles", "ExtractFileDrive", "ExtractFileDir", "ExtractFilePath", "ExtractFileName",
    "ExtractFileExt", "FileExists", "DirectoryExists", "activate", "CurrentDirectory", "LoadString", "SaveString",
    "CaretX", "CaretY", "selectColor", "FreeFocus", "ExtractZips", "UpdateFromZips", "Navigate", "ShowBrowser",
    "SetBrowserText", "selectedfolder", "selectedfile", "loadModel",
    // Drawing on the image tab.
    "loadImageFile", "saveImageFile", "resizeImageWidth", "resizeImageHeight", "drawLine", "getImageWidth",
    "getImageHeight", "drawText", "getImageTextWidth", "getImageTextHeight", "drawFontName", "drawFontSize",
    "drawFontColor", "drawFontNormal", "drawFontItalic", "drawFontUnderline", "drawFontBold", "drawBrushColor",
    "drawBrushClear", "drawBrushSolid", "drawPenColor", "drawPenClear", "drawPenSolid", "drawPenWidth", "drawTextAngle",
    "drawGrayScale", "drawRectangle", "drawEllipse", "drawRoundRect", "drawBezier" };

// Each enumerator equals its dispatch identifier: Text is 1 and loadModel is 41, so FirstDrawing
// is 42, the position of loadImageFile.
enum Member : DispId {
    Text = 1,
    SelText,
    Close,
    Highlighter,
    SelStart,
    SelEnd,
    Path,
    LineText,
    Lines,
    LineCount,
    Append,
    debug,
    debugclear,
    Down,
    OpenDialog,
    SaveDialog,
    SelectDirectory,
    DirectoryFiles,
    ExtractFileDrive,
    ExtractFileDir,
    ExtractFilePath,
    ExtractFileName,
    ExtractFileExt,
    FileExists,
    DirectoryExists,
    activate,
    CurrentDirectory,
    LoadString,
    SaveString,
    CaretX,
    CaretY,
    selectColor,
    FreeFocus,
    ExtractZips,
    UpdateFromZips,
    Navigate,
    ShowBrowser,
    SetBrowserText,
    selectedfolder,
    selectedfile,
    loadModel,
    // call's switch has no case for this or any later identifier, so those ids fall through to the
    // drawingMembers table.
    FirstDrawing
};

// What a member is: a property with a get and/or a put, or a method, and how
// many arguments a caller passes (the result is never passed).
enum Shape : uint8_t { Get = 1, Put = 2, Method = 4 };
// The calling rules of one member, as invoke enforces them.
struct Kind {
    // A mask of Shape bits: Get | Put (3) is a read-write property, and Method alone (4) is a
    // plain method.
    uint8_t shape;
    uint8_t args; // of a method or a get; a put takes one more
};

// The drawing members, from FirstDrawing on in interface order: how many
// arguments each takes and what it does with the picture.
struct DrawingMember {
    uint8_t args;
    // Captureless lambdas convert to this plain function pointer, so the table can be a constant
    // array.
    Variant (*call)(PictureCanvas& picture, Args args);
};

// Declared here because the table's lambdas use them before their definitions below.
std::string text(Args args, std::size_t i);
std::string_view textView(Args args, std::size_t i, std::string& converted);
int32_t number(Args args, std::size_t i);

using PC = PictureCanvas&;
using Style = PictureCanvas::FontStyle;

// Lets a void canvas call yield a Variant through the comma operator, as in "p.drawGrayScale(),
// none()".
Variant none()
{
    return {};
}

// Indexed by id - FirstDrawing. For example, drawLine is identifier 46, so it is entry 4 and takes
// 4 numbers. The true or false passed to resizeImage picks width or height.
const DrawingMember drawingMembers[] = {
    { 1, [](PC p, Args a) { return p.loadImageFile(text(a, 0)), none(); } },
    { 1, [](PC p, Args a) { return p.saveImageFile(text(a, 0)), none(); } },
    { 1, [](PC p, Args a) { return p.resizeImage(number(a, 0), true), none(); } },
    { 1, [](PC p, Args a) { return p.resizeImage(number(a, 0), false), none(); } },
    { 4, [](PC p, Args a) { return p.drawLine(number(a, 0), number(a, 1), number(a, 2), number(a, 3)), none(); } },
    { 0, [](PC p, Args) { return Variant::longv(p.imageWidth()); } },
    { 0, [](PC p, Args) { return Variant::longv(p.imageHeight()); } },
    { 3, [](PC p, Args a) { return p.drawText(number(a, 0), number(a, 1), text(a, 2)), none(); } },
    { 1, [](PC p, Args a) { return Variant::longv(p.textWidth(text(a, 0))); } },
    { 1, [](PC p, Args a) { return Variant::longv(p.textHeight(text(a, 0))); } },
    { 1, [](PC p, Args a) { return p.setFontName(text(a, 0)), none(); } },
    { 1, [](PC p, Args a) { return p.setFontSize(number(a, 0)), none(); } },
    { 1, [](PC p, Args a) { return p.setFontColor(text(a, 0)), none(); } },
    { 0, [](PC p, Args) { return p.addFontStyle(Style::Normal), none(); } },
    { 0, [](PC p, Args) { return p.addFontStyle(Style::Italic), none(); } },
    { 0, [](PC p, Args) { return p.addFontStyle(Style::Underline), none(); } },
    { 0, [](PC p, Args) { return p.addFontStyle(Style::Bold), none(); } },
    { 1, [](PC p, Args a) { return p.setBrushColor(text(a, 0)), none(); } },
    { 0, [](PC p, Args) { return p.setBrushSolid(false), none(); } },
    { 0, [](PC p, Args) { return p.setBrushSolid(true), none(); } },
    { 1, [](PC p, Args a) { return p.setPenColor(text(a, 0)), none(); } },
    { 0, [](PC p, Args) { return p.setPenSolid(false), none(); } },
    { 0, [](PC p, Args) { return p.setPenSolid(true), none(); } },
    { 1, [](PC p, Args a) { return p.setPenWidth(number(a, 0)), none(); } },
    { 4, [](PC p, Args a) { return p.drawTextAngle(number(a, 0), number(a, 1), number(a, 2), text(a, 3)), none(); } },
    { 0, [](PC p, Args) { return p.drawGrayScale(), none(); } },
    { 4, [](PC p, Args a) { return p.drawRectangle(number(a, 0), number(a, 1), number(a, 2), number(a, 3)), none(); } },
    { 4, [](PC p, Args a) { return p.drawEllipse(number(a, 0), number(a, 1), number(a, 2), number(a, 3)), none(); } },
    { 6,
        [](PC p, Args a) {
            return p.drawRoundRect(number(a, 0), number(a, 1), number(a, 2), number(a, 3), number(a, 4), number(a, 5)),
                   none();
        } },
    { 8,
        [](PC p, Args a) {
            return p.drawBezier(number(a, 0), number(a, 1), number(a, 2), number(a, 3), number(a, 4), number(a, 5),
                       number(a, 6), number(a, 7)),
                   none();
        } },
};
// Keeps the table as long as the drawing part of the interface: 71 - 42 + 1 = 30 entries.
static_assert(std::size(drawingMembers) == kMemberCount - FirstDrawing + 1);

// Gives each member its shape and argument count. For example, Lines is {Get | Put, 1}, so a get
// passes the index and a put passes the index and the value.
Kind kindOf(DispId id)
{
    // invoke has already limited id to kMemberCount, so the index stays within the table's 30
    // entries.
    if (id >= FirstDrawing)
        return { Method, drawingMembers[id - FirstDrawing].args };
    switch (id) {
    case Text:
    case SelText:
    case SelStart:
    case SelEnd:
    case LineText:
    case CaretX:
    case CaretY:
        // Read-write properties without an index.
        return { Get | Put, 0 };
    case Highlighter:
        // Write-only: invoke refuses a get of Highlighter as no such member.
        return { Put, 0 };
    case Path:
    case LineCount:
        return { Get, 0 };
    case Lines:
        return { Get | Put, 1 };
    case Append:
    case debug:
    case DirectoryFiles:
    case ExtractFileDrive:
    case ExtractFileDir:
    case ExtractFilePath:
    case ExtractFileName:
    case ExtractFileExt:
    case FileExists:
    case DirectoryExists:
    case LoadString:
    case ExtractZips:
    case Navigate:
    case SetBrowserText:
    case loadModel:
        // Methods taking one argument. Any member not listed falls to the default and takes none,
        // such as Close, Down and the dialogs.
        return { Method, 1 };
    case SaveString:
    case UpdateFromZips:
        return { Method, 2 };
    default:
        return { Method, 0 };
    }
}

// Member names without regard to case; the address also keys the engine's
// cache of identifiers for this class.
const std::unordered_map<std::string, DispId>& names()
{
    // Built once on first use. The keys are lower case, so "TEXT" and "text" both find Text.
    static const std::unordered_map<std::string, DispId> table = [] {
        std::unordered_map<std::string, DispId> t;
        for (DispId id = 1; id <= kMemberCount; ++id)
            t.emplace(vopStrings::LowerCase(memberNames[id - 1]), id);
        return t;
    }();
    return table;
}

DispId idOf(std::string_view name)
{
    // A name not in the table yields kDispIdUnknown rather than throwing, so the caller decides
    // what an unknown name means.
    const auto it = names().find(vopStrings::LowerCase(name));
    return it == names().end() ? automation::kDispIdUnknown : it->second;
}

Variant plain(const Variant& v)
{
    // An object argument is reduced to its default value with automation::defaultValue before
    // conversion; anything else is used as given.
    return v.isObject() ? automation::defaultValue(v) : v;
}

std::string text(Args args, std::size_t i)
{
    return plain(*args[i]).toString();
}
// A string argument as it is, without a copy: a script's text of hundreds of
// megabytes goes to the editor or the file once. Anything else is converted
// into `converted`.
std::string_view textView(Args args, std::size_t i, std::string& converted)
{
    // The view points into the argument itself, so it is valid only while args is.
    if (args[i]->isString())
        return args[i]->asString();
    // Other types are converted into the caller's buffer, which must outlive the returned view.
    converted = text(args, i);
    return converted;
}
int32_t number(Args args, std::size_t i)
{
    return plain(*args[i]).toLong();
}

} // namespace

const char* memberName(int id)
{
    // Any id outside 1..kMemberCount gives nullptr.
    return id >= 1 && id <= kMemberCount ? memberNames[id - 1] : nullptr;
}

} // namespace zarada

using namespace zarada;

// The workbench is held by pointer so that detach can cut it off while the object may still be
// reachable from a script.
TzaRada::TzaRada(Workbench& workbench, TScriptHost& host)
    : w_(&workbench)
    , host_(host)
{
}

const void* TzaRada::classKey() const
{
    // The address of the one static name table, so every instance gives the same key.
    return &names();
}

DispId TzaRada::getIdOfName(std::string_view name)
{
    return idOf(name);
}

void TzaRada::detach()
{
    // Flushing comes first, so lines a script appended still reach the editor before the window is
    // cut off.
    flushAppends();
    w_ = nullptr;
}

void TzaRada::flushAppends()
{
    if (pendingAppends_.empty())
        return;
    std::vector<std::string> lines;
    // The queue is emptied before anything can fail. After detach the lines are dropped, and a
    // throwing insert is never retried with the same lines.
    lines.swap(pendingAppends_);
    if (!w_)
        return;
    // The views point into lines, which lives until the insert returns.
    std::vector<std::string_view> views(lines.begin(), lines.end());
    w_->editor().appendLines(views);
}

void TzaRada::refuseHugeText(std::size_t bytes) const
{
    // A text exactly at the limit passes; only a larger one fails, with error 7.
    if (bytes > textLimit_)
        throw automation::Error(kOutOfMemory, "Out of memory", kProgId);
}

Workbench& TzaRada::workbench() const
{
    // Every member in call goes through here first, so after detach each call fails with this
    // message instead of touching a closed window.
    if (!w_)
        throw QuorvelError("The program's window is closed");
    return *w_;
}

namespace {

// A link to another part of the program; one that was never wired fails as
// the member would without that part.
template <typename Function> const Function& linked(const Function& f, const char* member)
{
    // An unset function object tests false; the message names the member, for example "The member
    // Navigate is not available".
    if (!f)
        throw QuorvelError(std::string("The member ") + member + " is not available");
    return f;
}

} // namespace

void TzaRada::invoke(DispId id, InvokeKind kind, Args args, Variant* result)
{
    // Anything outside 1..71, including kDispIdUnknown when it lies there, is reported as no such
    // member.
    if (id < 1 || id > kMemberCount)
        automation::throwNoMember();
    const Kind k = kindOf(id);
    // PropertyPutRef is treated as an ordinary put.
    const bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    // A get and a method call look alike in a script ("x = editor.Text()").
    if (put ? !(k.shape & Put) : !(k.shape & (Get | Method)))
        automation::throwNoMember();
    // The count must match exactly, and a put adds its value: a put of Lines needs 2 arguments and
    // a put of Text needs 1.
    automation::requireArgs(args, k.args + (put ? 1 : 0), k.args + (put ? 1 : 0));
    // Strings that are too large are refused before any work is done.
    for (const Variant* a : args)
        if (a->isString())
            refuseHugeText(a->asString().size());
    Variant value;
    try {
        // Append alone skips the flush, so consecutive appends gather into one insert; any other
        // member sees them already in the editor.
        if (id != Append)
            flushAppends();
        value = call(id, kind, args);
        // Results are limited too, so a get of Text on an editor holding more than the limit
        // fails.
        if (value.isString())
            refuseHugeText(value.asString().size());
    } catch (const automation::Error&) {
        // Automation errors, including the size refusal, pass through unchanged.
        throw;
    } catch (const std::exception& e) {
        // Any other failure, such as a QuorvelError from workbench() or linked, reaches the caller
        // as kMemberFailed with its message.
        throw automation::Error(kMemberFailed, e.what(), kProgId);
    }
    // A put gives no result even though call may have produced one, as SelStart does.
    if (!put)
        automation::setResult(result, std::move(value));
}

Variant TzaRada::call(DispId id, InvokeKind kind, Args args)
{
    // Resolved first, so a detached object fails before reading any argument.
    Workbench& w = workbench();
    const ScriptLinks& links = host_.links;
    SourceEditor& ed = w.editor();
    const bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    const auto str = [](std::string s) { return Variant::str(std::move(s)); };
    // Declared at function scope so that views textView returns into it stay valid until the
    // editor or file has taken them.
    std::string converted;

    switch (Member(id)) {
    case Text:
        if (!put)
            return str(ed.textBytes());
        // Replaces the whole text; a string argument is passed without a copy.
        ed.setTextBytes(textView(args, 0, converted));
        return {};
    case SelText:
        if (!put)
            return str(ed.selectedBytes());
        ed.replaceSelectionBytes(textView(args, 0, converted));
        return {};
    case Close:
        w.docs().Close1Click();
        return {};
    case Highlighter: {
        // Only an extension names a highlighter; anything else leaves it be.
        const std::string extension = text(args, 0);
        // For example, ".pas" is passed on to the highlighter link, while "pas" or "" do nothing
        // and raise no error.
        if (extension.find('.') != std::string::npos)
            linked(links.highlighter, "Highlighter")(extension);
        return {};
    }
    case SelStart:
        if (put)
            ed.setSelStartNumber(number(args, 0));
        // After a put, the new value is still read back, but invoke discards it.
        return Variant::longv(ed.selStartNumber());
    case SelEnd:
        if (put)
            ed.setSelEndNumber(number(args, 0));
        return Variant::longv(ed.selEndNumber());
    case Path:
        return str(w.appFolder());
    case LineText: {
        // caretLine counts from 1, as CaretY reports it; the index used for lineBytes and
        // replaceLine counts from 0.
        const int line = ed.caretLine() - 1;
        const int count = ed.lineCountOfText();
        if (put) {
            // With no lines, there is no line to replace, so the value becomes the whole text.
            if (count == 0)
                ed.setTextBytes(text(args, 0));
            else
                ed.replaceLine(line, text(args, 0));
            return {};
        }
        // A caret past the last counted line reads an empty string.
        return str(line < count ? ed.lineBytes(line) : std::string());
    }
    case Lines: {
        const int index = number(args, 0);
        if (put) {
            // Only a put rejects a negative index; a get passes any index to lineBytes.
            if (index < 0)
                throw QuorvelError("Invalid stringlist index " + std::to_string(index));
            ed.replaceLine(index, text(args, 1));
            return {};
        }
        // Past the last line, and on the empty line after a final break, a
        // line reads empty.
        return str(ed.lineBytes(index));
    }
    case LineCount:
        return Variant::longv(ed.lineCountOfText());
    case Append:
        // Queued, not inserted: the next other member, detach or the end of a page's call flushes
        // the queue.
        pendingAppends_.push_back(text(args, 0));
        return {};
    case debug:
        host_.AddDebugLine(text(args, 0));
        return {};
    case debugclear:
        host_.ClearDebugOutput();
        return {};
    case Down:
        // Sends Scintilla's line-down command, moving the caret as the Down key would.
        ed.SendScintilla(QsciScintillaBase::SCI_LINEDOWN);
        return {};
    case OpenDialog:
        // A cancelled dialog gives an empty string.
        return str(w.docs().ExecuteOpenDialog1().value_or(std::string()));
    case SaveDialog:
        return str(w.docs().ExecuteSaveDialog1().value_or(std::string()));
    case SelectDirectory:
        return str(w.dialogs().selectFolder("Select Directory", std::string()).value_or(std::string()));
    case DirectoryFiles: {
        std::vector<std::string> files;
        vopStrings::CollectFiles(text(args, 0), files);
        std::string joined;
        for (const auto& f : files) {
            // For example, files a.txt and b.txt give "a.txt;b.txt". No files give "".
            if (!joined.empty())
                joined += ';';
            joined += f;
        }
        return str(joined);
    }
    case ExtractFileDrive:
        return str(paths::ExtractFileDrive(text(args, 0)));
    case ExtractFileDir:
        return str(paths::ExtractFileDir(text(args, 0)));
    case ExtractFilePath:
        return str(paths::ExtractFilePath(text(args, 0)));
    case ExtractFileName:
        return str(paths::ExtractFileName(text(args, 0)));
    case ExtractFileExt:
        return str(paths::ExtractFileExt(text(args, 0)));
    case FileExists:
        return Variant::boolean(paths::IsFile(text(args, 0)));
    case DirectoryExists:
        return Variant::boolean(QFileInfo(PathToQString(text(args, 0))).isDir());
    case activate:
        host_.bringForward(false);
        return {};
    case CurrentDirectory:
    // Both names use the same link; a missing link is reported as CurrentDirectory.
    case selectedfolder:
        return str(linked(links.selectedFolder, "CurrentDirectory")());
    case LoadString: {
        const std::string path = text(args, 0);
        const QFileInfo file(PathToQString(path));
        // The size is checked before reading, so an oversized file is refused without being
        // loaded. A path that is not a file skips the check and is left to ReadFileText.
        if (file.isFile())
            refuseHugeText(std::size_t(file.size()));
        return str(vopStrings::ReadFileText(path));
    }
    case SaveString:
        // The content goes to the file as a view, without a copy when it is a string.
        vopStrings::WriteFileText(text(args, 0), textView(args, 1, converted));
        return {};
    case CaretX:
        if (put)
            ed.moveCaret(ed.caretLine(), number(args, 0));
        return Variant::longv(ed.caretColumn());
    case CaretY:
        if (put)
            ed.moveCaret(number(args, 0), ed.caretColumn());
        return Variant::longv(ed.caretLine());
    case selectColor: {
        const auto chosen = w.dialogs().selectColor(colorDialogColor_);
        // On cancel, the remembered colour is kept and the result is "".
        if (!chosen)
            return str(std::string());
        colorDialogColor_ = *chosen;
        // Red goes in the low byte, green in the next and blue in the third. For example, red 255,
        // green 128 and blue 0 give 0x0080FF before ColorToWebColor formats it.
        const auto color = vopStrings::TColor(chosen->red()) | (vopStrings::TColor(chosen->green()) << 8)
            | (vopStrings::TColor(chosen->blue()) << 16);
        return str(vopStrings::ColorToWebColor(color));
    }
    case FreeFocus:
        // Accepted and does nothing.
        return {};
    case ExtractZips:
        return str(vopStrings::ExtractZipBlocks(text(args, 0)));
    case UpdateFromZips:
        return str(vopStrings::MergeZipBlocks(text(args, 0), text(args, 1)));
    case Navigate:
        linked(links.navigate, "Navigate")(text(args, 0));
        return {};
    case ShowBrowser:
        host_.bringForward(true);
        return {};
    case SetBrowserText:
        linked(links.setBrowserText, "SetBrowserText")(text(args, 0));
        return {};
    case selectedfile:
        return str(linked(links.selectedFile, "selectedfile")());
    case loadModel:
        linked(links.loadModel, "loadModel")(text(args, 0));
        return {};
    default:
        break;
    }
    // Only drawing identifiers reach this line. A missing picture link is reported with the
    // member's own name, for example drawLine.
    return drawingMembers[id - FirstDrawing].call(*linked(links.picture, memberName(id)), args);
}

// ------------------------------------------------------------ pages' side

bool TzaRada::isMethod(const std::string& name) const
{
    const DispId id = idOf(name);
    if (id < 1)
        return false;
    // For example, Lines has one argument, so a page calls it as a method (Lines(3)); Text has
    // none and no Method bit, so it is read as a property.
    const Kind k = kindOf(id);
    // An indexed property is called with its index: external.Lines(3).
    return (k.shape & Method) || k.args > 0;
}

namespace {

ExternalValue toExternal(const Variant& v)
{
    // Booleans stay booleans, every numeric type becomes a double, and anything else goes over as
    // text.
    switch (v.type()) {
    case automation::vtBoolean:
        return ExternalValue::boolean(v.asBool());
    case automation::vtInteger:
    case automation::vtLong:
    case automation::vtByte:
    case automation::vtSingle:
    case automation::vtDouble:
        return ExternalValue::number(v.toDouble());
    default:
        return v.toText();
    }
}

std::string describe(const automation::Error& e, const std::string& name)
{
    // Error number 438 gets a message naming the member the page asked for; any other error keeps
    // its own description.
    if (e.number == 438)
        return "Object doesn't support this property or method: '" + name + "'";
    return e.description;
}

} // namespace

ExternalValue TzaRada::getProperty(const std::string& name)
{
    try {
        Variant result;
        // Unknown names are not checked here; invoke's checks raise the error that describe turns
        // into a message.
        invoke(idOf(name), InvokeKind::PropertyGet, {}, &result);
        return toExternal(result);
    } catch (const automation::Error& e) {
        throw std::runtime_error(describe(e, name));
    }
}

void TzaRada::putProperty(const std::string& name, const std::string& value)
{
    try {
        // A page always passes text, so numeric properties such as SelStart rely on number()
        // converting it.
        Variant v = Variant::str(value);
        Variant* args[] = { &v };
        invoke(idOf(name), InvokeKind::PropertyPut, args, nullptr);
    } catch (const automation::Error& e) {
        throw std::runtime_error(describe(e, name));
    }
}

ExternalValue TzaRada::callMethod(const std::string& name, const std::vector<std::string>& args)
{
    try {
        std::vector<Variant> values;
        values.reserve(args.size());
        for (const auto& a : args)
            values.push_back(Variant::str(a));
        // The pointers are taken only after values is complete, so no reallocation can move the
        // Variants they point to.
        std::vector<Variant*> pointers;
        for (auto& v : values)
            pointers.push_back(&v);
        Variant result;
        invoke(idOf(name), InvokeKind::Method, pointers, &result);
        // A page's call ends outside any script run: nothing may wait.
        flushAppends();
        return toExternal(result);
    } catch (const automation::Error& e) {
        throw std::runtime_error(describe(e, name));
    }
}

// The main window's controls, menus, tool bars and pop-up menus. Commands are
// created disabled; each subsystem enables the ones it handles with bindCommand.
#include "shell/EncodingStatus.h"
#include "shell/QuorvelF.h"

#include "base/PageParts.h"
#include "base/QuorvelError.h"
#include "platform/editor/SourceEditor.h"
#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

namespace {

// The first of the names that the theme has.
QIcon themeIcon(const char* names)
{
    // Splits the '|'-separated list and tries each name in order. For
    // "window-close|document-close|gtk-cancel", window-close is used if the theme has it,
    // otherwise document-close, and so on.
    for (const QString& name : QString::fromLatin1(names).split(QLatin1Char('|'))) {
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    // No name resolved: a null icon is returned, and the action shows only its text.
    return {};
}

// Icons come from the desktop's theme; Tango fills in what it lacks. Without a
// desktop (a bare X server, offscreen) Qt knows neither a theme nor where themes live.
void setUpIconTheme()
{
    // Keeps the paths Qt already knows and appends each XDG data folder's "icons" subfolder once,
    // so a folder listed twice adds no duplicate.
    QStringList paths = QIcon::themeSearchPaths();
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // An unset or empty XDG_DATA_DIRS falls back to the XDG default, /usr/local/share then
    // /usr/share.
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty pieces, such as those from "a::b" or a trailing colon, are skipped, so no bare
    // "/icons" path is added.
    for (const QString& d : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!paths.contains(d + QStringLiteral("/icons")))
            paths << d + QStringLiteral("/icons");
    QIcon::setThemeSearchPaths(paths);
    // Names that the chosen theme lacks are then looked up in Tango.
    QIcon::setFallbackThemeName(QStringLiteral("Tango"));
    // An empty name or bare hicolor means no desktop theme was found; Tango then becomes the main
    // theme too, not just the fallback.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Tango"));
}

} // namespace

// Every command goes through here. It is owned by the window and recorded in actions_ under its
// object name, which is how action(), bindCommand and giveMenuKeysPrecedence find it. A null menu
// creates the command without placing it, for tool bars and pages to place. A second command with
// the same name replaces the first in actions_.
QAction* TQuorvelF::addCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // Stays disabled until bindCommand gives it a handler, so a command that no subsystem handles
    // stays grey.
    a->setEnabled(false);
    if (menu)
        menu->addAction(a);
    actions_[name] = a;
    return a;
}

// The order matters. The menus and pop-ups must exist before buildOwnPages, because attachPopup
// looks up "editpop" and throws when it is missing. giveMenuKeysPrecedence comes last, because it
// needs both the editor and the registered shortcuts.
void TQuorvelF::buildLayout()
{
    // The designed placement, used when the settings file has none.
    move(58, 107);
    resize(810, 540);

    // A pixel size rather than a point size, so the text keeps the designed 13 px whatever the
    // screen's DPI.
    QFont uiFont = font();
    uiFont.setPixelSize(13);
    setFont(uiFont);

    // Must come before buildMenus and buildToolBar, whose themeIcon calls search the paths and
    // theme set here.
    setUpIconTheme();

    buildMenus();
    buildToolBar();
    buildPopups();

    // Right: the editor, the browser and the picture; left: six panels. The
    // subsystems' pages join them once the subsystems exist.
    Rbook = new QTabWidget;
    Rbook->setObjectName(QStringLiteral("Rbook"));
    Rbook->setTabPosition(QTabWidget::South);
    Rbook->setDocumentMode(true);

    book = new QTabWidget;
    book->setObjectName(QStringLiteral("book"));
    book->setTabPosition(QTabWidget::South);
    book->setDocumentMode(true);
    // The left tabs carry icons only (addPages gives them empty text), so a fixed 30 px width
    // keeps them narrow and equal.
    book->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: 30px; }"));
    book->setMinimumWidth(100);

    buildOwnPages();

    Splitter5 = new QSplitter(Qt::Horizontal);
    Splitter5->setObjectName(QStringLiteral("Splitter5"));
    Splitter5->setChildrenCollapsible(false);
    Splitter5->addWidget(book);
    Splitter5->addWidget(Rbook);
    // Only the right-hand book grows when the window is resized; the left panels keep their width.
    Splitter5->setStretchFactor(1, 1);
    // 193 + 617 = 810, the designed window width from resize above.
    Splitter5->setSizes({ 193, 617 });
    setCentralWidget(Splitter5);

    auto* bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    // Panel 0 is 100 px and panel 1 is 400 px; setStatusText and statusText accept exactly these
    // two indices.
    const int widths[2] = { 100, 400 };
    for (int i = 0; i < 2; ++i) {
        QLabel* panel = statusPanels_[i] = new QLabel;
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Of fixed size, so that a new text asks for no new layout of the
        // window: the caret's place changes it at every key and switch.
        panel->setText(QStringLiteral("0"));
        // The height is measured while the panel holds "0", then the text is cleared, so an empty
        // panel still has the height of one line.
        panel->setFixedSize(widths[i], panel->sizeHint().height());
        panel->clear();
        bar->addWidget(panel);
    }
    setStatusBar(bar);
    // Runs after the editor and every command built so far exist; a key a menu claims here is
    // removed from the editor.
    giveMenuKeysPrecedence();
}

// The window's own page: the editor.
void TQuorvelF::buildOwnPages()
{
    editor_ = new SourceEditor;
    editor_->setObjectName(QStringLiteral("editor"));
    editor_->useCourierNew();
    // Needs the "editpop" menu that buildPopups registered; without it, attachPopup throws
    // QuorvelAssertion.
    attachPopup(editor_, QStringLiteral("editpop"));
    // A column holding only the editor; createComfort may later insert the document tab bar at
    // index 0 of its layout.
    editortab = pageparts::column("editortab", { editor_ });
}

void TQuorvelF::buildMenus()
{
    // top and sub register each menu in menus_ by object name so that menu() can find it; cmd
    // reads names as Latin-1 and captions as UTF-8.
    QMenuBar* bar = menuBar();
    auto top = [&](const char* name, const char* caption) {
        QMenu* m = bar->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromLatin1(name));
        menus_[m->objectName()] = m;
        return m;
    };
    auto sub = [&](QMenu* parent, const char* name, const char* caption) {
        QMenu* m = parent->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QString::fromLatin1(name));
        menus_[m->objectName()] = m;
        return m;
    };
    auto cmd = [&](QMenu* m, const char* name, const char* caption, QKeySequence key = {}) {
        return addCommand(m, QString::fromLatin1(name), QString::fromUtf8(caption), key);
    };
    // Modifier shorthands, combined with | into key combinations such as C | S | Qt::Key_F.
    const auto C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;

    QMenu* file = top("File1", "&File");
    cmd(file, "Open1", "&Open...", QKeySequence(C | Qt::Key_O))->setIcon(themeIcon("document-open"));
    cmd(file, "Save1", "&Save", QKeySequence(C | Qt::Key_S))->setIcon(themeIcon("document-save"));
    cmd(file, "SaveAs1", "Save &As...")->setIcon(themeIcon("document-save-as"));
    cmd(file, "Close1", "&Close");
    cmd(file, "CloseAll1", "Close A&ll");
    file->addSeparator();
    cmd(file, "ExportasHTML1", "&Export as HTML...");
    cmd(file, "ExportasRTF1", "Export as &RTF...");
    file->addSeparator();
    cmd(file, "PageSetup1", "Page Set&up...");
    cmd(file, "PrintPreview1", "Print &Preview...")->setIcon(themeIcon("document-print-preview"));
    file->addSeparator();
    // Ctrl+N stays the editor's key for a line break after the caret.
    cmd(file, "New1", "&New", QKeySequence(C | S | Qt::Key_N))->setIcon(themeIcon("document-new"));
    QMenu* reopen = sub(file, "ReopenwithEncoding1", "Reopen &with Encoding");
    // The encodings' names share their letters: the keys are their places.
    int place = 0;
    for (codepage::Encoding e : codepage::Choices()) {
        const QString caption
            = QStringLiteral("&%1 %2").arg(++place).arg(QString::fromStdString(std::string(codepage::NameOf(e))));
        // The name comes from TEncodingStatus::ReopenCommand, so the encoding status can bind the
        // same name it makes here.
        addCommand(reopen, TEncodingStatus::ReopenCommand(e), caption, {});
    }
    QMenu* breaks = sub(file, "ConvertLineBreaks1", "Convert Line &Breaks");
    // The line-break commands' names and captions also come from TEncodingStatus, which binds
    // them.
    for (const TEncodingStatus::BreakCommand& c : TEncodingStatus::BreakCommands())
        cmd(breaks, c.name, c.caption);
    cmd(file, "Exit1", "E&xit", QKeySequence(C | Qt::Key_Q))->setIcon(themeIcon("application-exit"));

    QMenu* edit = top("Edit1", "&Edit");
    cmd(edit, "AlignLeft1", "&Align Left", QKeySequence(C | Qt::Key_L));
    cmd(edit, "UppercaseHTMLtags1", "&Uppercase HTML tags");
    cmd(edit, "LowercaseHTMltags1", "&Lowercase HTML tags");
    // Shift with the quote key gives the double quote on a US keyboard.
    cmd(edit, "oggleQuotes1", "Toggle &Quotes")
        ->setShortcuts({ QKeySequence(C | S | Qt::Key_Apostrophe), QKeySequence(C | S | Qt::Key_QuoteDbl) });
    cmd(edit, "Select1", "&Select Tag", QKeySequence(Qt::Key_F12));
    cmd(edit, "SortLines1", "S&ort Lines");
    edit->addSeparator();
    // The editor handles these keys itself; the menu shows them.
    const std::pair<const char*, const char*> editorCommands[] = { { "Undo1", "U&ndo" }, { "Redo1", "&Redo" },
        { "Cut1", "Cu&t" }, { "CopyText1", "&Copy" }, { "Paste1", "&Paste" }, { "SelectAll1", "S&elect All" } };
    // Parallel to editorCommands: entry i of both arrays describes one command. Redo is given
    // Ctrl+Shift+Z explicitly.
    const QKeySequence editorKeys[] = { QKeySequence::Undo, QKeySequence(C | S | Qt::Key_Z), QKeySequence::Cut,
        QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll };
    for (std::size_t i = 0; i < std::size(editorCommands); ++i) {
        QAction* a = cmd(edit, editorCommands[i].first, editorCommands[i].second, editorKeys[i]);
        // WidgetShortcut marks these commands so that giveMenuKeysPrecedence skips them and the
        // editor keeps its own binding for the key.
        a->setShortcutContext(Qt::WidgetShortcut);
    }

    QMenu* insert = top("Insert1", "&Insert");
    cmd(insert, "Date1", "&Date");
    cmd(insert, "Time1", "&Time");
    cmd(insert, "Filename1", "&Filename");
    cmd(insert, "ClosingTag1", "&Closing Tag", QKeySequence(C | Qt::Key_Slash));
    cmd(insert, "Quotes1", "&\"Quotes\"", QKeySequence(C | Qt::Key_Apostrophe));
    cmd(insert, "Quotes2", "=\"Q&uotes\"", QKeySequence(C | Qt::Key_Equal));
    cmd(insert, "ZIPTag1", "&ZIP Tag", QKeySequence(C | A | Qt::Key_Z));
    cmd(insert, "Copy1", "Copy From &Above", QKeySequence(C | A | Qt::Key_V));

    QMenu* search = top("Search1", "&Search");
    cmd(search, "Find1", "&Find...", QKeySequence(C | Qt::Key_F))->setIcon(themeIcon("edit-find"));
    cmd(search, "FindNext1", "Find &Next", QKeySequence(Qt::Key_F4));
    cmd(search, "FindPrevious1", "Find &Previous", QKeySequence(C | Qt::Key_F4));
    cmd(search, "Replace1", "&Replace...", QKeySequence(C | Qt::Key_R))->setIcon(themeIcon("edit-find-replace"));
    search->addSeparator();
    cmd(search, "reFind1", "r.e. F&ind...", QKeySequence(C | S | Qt::Key_F));
    cmd(search, "reReplace1", "r.e. Rep&lace...", QKeySequence(C | S | Qt::Key_R));
    search->addSeparator();
    cmd(search, "NextSelected1", "Next &Selected >", QKeySequence(C | Qt::Key_Period));
    cmd(search, "PreviousSelected1", "Pre&vious Selected <", QKeySequence(C | Qt::Key_Comma));
    cmd(search, "CharavterPosition1", "&Character Position", QKeySequence(C | A | Qt::Key_G));
    // "Browser Text" has no command of its own: it is there and does nothing.
    cmd(search, "BrowserText1", "&Browser Text", QKeySequence(C | A | Qt::Key_F))->setEnabled(true);

    QMenu* view = top("View1", "&View");
    cmd(view, "BrowseQuick1", "Browse &Quick", QKeySequence(Qt::Key_F2));
    cmd(view, "BrowseHTML1", "Browse &HTML", QKeySequence(C | Qt::Key_F2));
    cmd(view, "Code1", "&Code", QKeySequence(Qt::Key_F3));
    cmd(view, "Model1", "&Model", QKeySequence(A | Qt::Key_M));
    QMenu* toolbars = sub(view, "ToolBars1", "&ToolBars");
    // Both start checked, matching the visible bar. EditBar1Click reads the mark to show or hide
    // ToolBar1.
    for (const char* n : { "EditBar1", "BrowserBar1" }) {
        // The two names differ in their first letter, which picks the caption.
        QAction* a = cmd(toolbars, n, n[0] == 'E' ? "&Edit Bar" : "&Browser Bar");
        a->setCheckable(true);
        a->setChecked(true);
    }
    QMenu* update = sub(view, "Update1", "&Update");
    cmd(update, "Colorbox1", "&ColorBox");
    cmd(update, "FileBox1", "&FileBox");
    cmd(update, "ModelBox1", "&ModelBox");
    cmd(update, "ScriptBox1", "&ScriptBox");
    cmd(update, "SideBars1", "Side&Bars");
    cmd(view, "DocumentSize1", "&Document Size");
    cmd(view, "DefaultSidebar1", "Default &Sidebar");
    cmd(view, "ypeInfo1", "Type&Info", QKeySequence(C | Qt::Key_T));
    view->addSeparator();
    cmd(view, "FoldAll1", "&Fold All");
    cmd(view, "UnfoldAll1", "U&nfold All");

    QMenu* options = top("Options1", "&Options");
    QMenu* fontSize = sub(options, "Fontsize1", "&Font size");
    cmd(fontSize, "Small1", "&Small");
    cmd(fontSize, "Medium1", "&Medium");
    cmd(fontSize, "Large1", "&Large");
    cmd(options, "Highlighter1", "&Highlighter...", QKeySequence(Qt::Key_F5));
    cmd(options, "HorizontalScrollWidth1", "Horizontal Scroll &Width...");
    cmd(options, "TabWidth1", "&Tab Width...");
    cmd(options, "Linenumberdigits1", "&Line number digits");
    cmd(options, "ExtractExtensions1", "&Extract Extensions");
    options->addSeparator();
    // Checkable and initially checked; whoever binds it reads the mark.
    QAction* single = cmd(options, "SingleQuotes1", "&Single Quotes");
    single->setCheckable(true);
    single->setChecked(true);
    options->addSeparator();
    cmd(options, "SelectionModeNormal1", "Selection Mode &Normal");
    cmd(options, "SelectionModeLine1", "Selection Mode L&ine");
    cmd(options, "SeelctionModeColumn1", "Selection Mode &Column");
    options->addSeparator();
    // Checkable and initially unchecked.
    cmd(options, "giftrans", "Transparent &GIF")->setCheckable(true);

    QMenu* graphics = top("Graphics1", "&Graphics");
    cmd(graphics, "UndoLast1", "&Undo Last");
    cmd(graphics, "ShowInfo1", "Show &Info");
    cmd(graphics, "ResizeWidth1", "Resize &Width...");
    cmd(graphics, "ResizeHeight1", "Resize &Height...");
    graphics->addSeparator();
    // Each Sub below becomes one submenu of Graphics, with one command per Item, in the order
    // listed.
    struct Item {
        const char* name;
        const char* caption;
    };
    struct Sub {
        const char* name;
        const char* caption;
        std::initializer_list<Item> items;
    };
    const Sub effects[] = {
        { "Buttonize1", "&Buttonize",
            { { "ButtonizeOval1", "Buttonize &Oval" }, { "ButtonizeOvalDouble1", "Buttonize Oval &Double" },
                { "ButtonizeOvalRimmed1", "Buttonize Oval &Rimmed" }, { "Rectangle1", "Rec&tangle" },
                { "Seamless1", "&Seamless" } } },
        { "Color1", "&Color",
            { { "GrayScale1", "&GrayScale" }, { "Invert1", "&Invert" }, { "Posterize1", "&Posterize" },
                { "Solarize1", "&Solarize" } } },
        { "Distort1", "&Distort",
            { { "FishEye1", "&Fish Eye" }, { "Mosaic1", "&Mosaic" }, { "Triangles1", "&Triangles" },
                { "Twist1", "T&wist" } } },
        { "Edge1", "&Edge",
            { { "Emboss1", "&Emboss" }, { "ColorEmboss1", "&Color Emboss" }, { "EdgeEnhance1", "E&dge Enhance" },
                { "FindEdges1", "&Find Edges" }, { "HighPass1", "&High Pass" }, { "Laplace1", "&Laplace" },
                { "Trace1", "&Trace" } } },
        { "Flip1", "&Flip", { { "Down1", "&Down" }, { "Right1", "&Right" }, { "TurnRight1", "&Turn Right" } } },
        { "Focus1", "F&ocus", { { "AntiAlias1", "&Anti Alias" }, { "GaussianBlur1", "&Gaussian Blur" } } },
        { "Light1", "&Light",
            { { "Contrast1", "&Contrast" }, { "Darker1", "&Darker" }, { "Lighter1", "&Lighter" },
                { "Saturation1", "&Saturation" } } },
        { "Mask1", "&Mask", { { "Oval1", "&Oval" }, { "OvalColor1", "Oval &Color" } } },
        { "Mirror1", "Mi&rror", { { "MirrorRight1", "Mirror &Right" }, { "MirrorDown1", "Mirror &Down" } } },
        { "Shadow1", "Sh&adow",
            { { "UpLeft1", "&Up Left" }, { "UpRight1", "Up &Right" }, { "DownLeft1", "&Down Left" },
                { "DownRight1", "Do&wn Right" } } },
        { "Sharpness1", "&Sharpness", { { "Soften1", "&Soften" }, { "SoftenLess1", "Soften &Less" } } },
    };
    for (const Sub& s : effects) {
        QMenu* m = sub(graphics, s.name, s.caption);
        for (const Item& i : s.items)
            cmd(m, i.name, i.caption);
    }
    graphics->addSeparator();
    cmd(graphics, "PreviewTiled1", "&Preview Tiled");
    cmd(graphics, "PreviewTransparent1", "Preview &Transparent");
    QMenu* settings = sub(graphics, "Settings1", "Settin&gs");
    // Each item becomes a command in the Settings submenu.
    const Item settingItems[] = {
        { "ButtonizeDepth1", "&Buttonize Depth" },
        { "Buttonizeweight1", "Buttonize &Weight" },
        { "FishEyeDepth1", "&Fish Eye Depth" },
        { "GaussianDepth1", "&Gaussian Depth" },
        { "MosaicSize1", "&Mosaic Size" },
        { "PosterizeDepth1", "&Posterize Depth" },
        { "SeamlessDepth1", "&Seamless Depth" },
        { "SolarizeDepth1", "S&olarize Depth" },
        { "TwistDepth1", "&Twist Depth" },
    };
    for (const Item& i : settingItems)
        cmd(settings, i.name, i.caption);
    graphics->addSeparator();
    cmd(graphics, "SaveImageAs1", "Sa&ve Image As...");

    QMenu* tools = top("Tools1", "&Tools");
    cmd(tools, "RunScript1", "&Run Script...", QKeySequence(Qt::Key_F9));
    cmd(tools, "RunfromEditor1", "Run from &Editor", QKeySequence(C | Qt::Key_F9));
    cmd(tools, "ZADEdo1", "&Quorvel XML");
    cmd(tools, "ASPReportLine1", "Run Quick &Script", QKeySequence(Qt::Key_F10));
    cmd(tools, "SelectQuickScript1", "Se&lect Quick Script", QKeySequence(C | Qt::Key_F10));
    cmd(tools, "RefreshUserMenu1", "Refresh &User Menu");
    cmd(tools, "ImportTypeLibrary1", "&Type Library Viewer");

    // The User and Window menus start empty; registering them lets other code fill them through
    // menu().
    top("User1", "&User");
    top("Window1", "&Window");

    QMenu* help = top("Help1", "&Help");
    cmd(help, "Contents1", "&Contents", QKeySequence(Qt::Key_F1))->setIcon(themeIcon("help-browser"));
    cmd(help, "About1", "&About");
}

void TQuorvelF::buildToolBar()
{
    // The title doubles as the object name, which the settings file may use to restore the bar's
    // state.
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(22, 22));
    // Fixed height: 29 px plus 4 px, with 22 px icons.
    ToolBar1->setFixedHeight(29 + 4);

    struct Button {
        const char* name;
        const char* hint;
        const char* icon;
    };
    // Tool bar commands belong to no menu; the hint serves as both caption and tool tip.
    auto button = [&](const Button& b) {
        QAction* a = addCommand(nullptr, QString::fromLatin1(b.name), QString::fromLatin1(b.hint), {});
        a->setIcon(themeIcon(b.icon));
        a->setToolTip(QString::fromLatin1(b.hint));
        ToolBar1->addAction(a);
        return a;
    };
    for (const Button& b :
        { Button { "btnopen", "Open", "document-open" }, Button { "btnsave", "Save", "document-save" },
            Button { "btnclose", "Close", "window-close|document-close|gtk-cancel" },
            Button { "btnXML", "XML Editor", "text-xml|text-html" } })
        button(b);
    ToolBar1->addSeparator();

    // The colour picker of the user libraries goes here.
    colourSlot_ = ToolBar1->addSeparator();

    for (const Button& b : { Button { "btnIndent", "Indent", "format-indent-more" },
             Button { "btnOutdent", "Outdent", "format-indent-less" },
             Button { "btnLeft", "Align Left", "format-justify-left" } })
        button(b);
    ToolBar1->addSeparator();

    // The two favourites buttons of the user libraries, placed at the end of the
    // bar: a click, a drop-down list of favourites and a right-click menu.
    auto favourites = [&](const char* name, const char* hint, const char* icon, const char* dropDown) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(dropDown));
        menus_[m->objectName()] = m;
        QAction* a = addCommand(nullptr, QString::fromLatin1(name), QString::fromLatin1(hint), {});
        a->setIcon(themeIcon(icon));
        a->setToolTip(QString::fromLatin1(hint));
    };
    favourites("ToolButton5", "Favourite Files", "help-browser", "helppopmenu");
    favourites("btnfolders", "Favourite Folders", "folder", "dirspopmenu");

    // The Browser page's tool bar commands; the page places them on its own bar.
    const Button browserButtons[] = {
        { "btnback", "Back", "go-previous" },
        { "btnstop", "Stop", "process-stop" },
        { "btnforward", "Forward", "go-next" },
        { "ToolButton8", "Print Preview", "document-print-preview" },
        { "ToolButton9", "Save As", "document-save-as" },
    };
    // Created without a menu or bar; they exist in actions_ so the Browser page can place them and
    // bind them by name.
    for (const Button& b : browserButtons) {
        QAction* a = addCommand(nullptr, QString::fromLatin1(b.name), QString::fromLatin1(b.hint), {});
        a->setIcon(themeIcon(b.icon));
        a->setToolTip(QString::fromLatin1(b.hint));
    }
}

void TQuorvelF::buildPopups()
{
    struct Item {
        const char* name;
        const char* caption;
    };
    // Each control that has a pop-up menu attaches it when it is made.
    auto popup = [&](const char* name, std::initializer_list<Item> items) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        for (const Item& i : items)
            if (i.name)
                addCommand(m, QString::fromLatin1(i.name), QString::fromUtf8(i.caption), {});
            else
                m->addSeparator();
        menus_[m->objectName()] = m;
        return m;
    };
    // Each call below registers a pop-up menu in menus_ under its name, ready for attachPopup.
    popup("PopupMenu1",
        { { "AddCode1", "&Add Code" }, { "UpdateCode1", "&Update Code" }, { "DeleteCode1", "&Delete Code" },
            { "Rename1", "&Rename" } });
    popup("sectionpop", { { "Add4", "&Add" } });
    popup("copypop", { { "Delete4", "&Delete" } });
    QMenu* filepop = popup("filepop",
        { { "Delete1", "&Delete File" }, { nullptr, nullptr }, { "ListFileNames1", "List FileNames (short)" },
            { "ListFileNameslong1", "List FileNames (long)" }, { "InsertasHyperlink1", "Insert as HTML hyperlink" },
            { "InsertasHTMLImage1", "Insert as HTML Image" }, { nullptr, nullptr },
            { "SendtoZADEdo1", "Send to XML Editor" }, { "SendNotestoXMLEditor1", "Send Notes to XML Editor" },
            { nullptr, nullptr } });
    // This submenu is not registered in menus_, so menu("ZIP1") finds nothing; its four commands
    // are still registered in actions_.
    QMenu* zip = filepop->addMenu(QStringLiteral("<ZIP>"));
    zip->setObjectName(QStringLiteral("ZIP1"));
    for (const Item& i : { Item { "ExtractZIPs1", "Extract ZIPs" }, Item { "CreateZIPPER1", "Create ZIPPER" },
             Item { "UpdateParent1", "UpdateFromZipper" }, Item { "Createengversion1", "Create eng_version" } })
        addCommand(zip, QString::fromLatin1(i.name), QString::fromLatin1(i.caption), {});
    // These two come after the ZIP submenu, and so after the list's trailing separator.
    addCommand(filepop, QStringLiteral("ExtractAnchors1"), QStringLiteral("Extract Anchors"), {});
    addCommand(filepop, QStringLiteral("ExtractLinks1"), QStringLiteral("Extract Links"), {});
    popup("dirpop",
        { { "ListFileNames2", "&List FileNames" }, { "SetReadOnlyFlag1", "&Set ReadOnly Flag (recursive)" },
            { "ClearReadOnlyFlag1", "&Clear ReadOnly Flag (recursive)" }, { nullptr, nullptr },
            { "ExtractAnchors2", "Extract HTML Anchors" }, { "ExtractLinks2", "Extract HTML Links" },
            { nullptr, nullptr }, { "FindText1", "&Find Text" }, { "FindandReplaceText1", "Find and &Replace Text" },
            { nullptr, nullptr }, { "ShowImageThumbnails1", "Show Image Thumbnails" } });
    popup("editpop", { { "Object1", "&Object Alias" }, { "Clearaliases1", "&Clear Aliases" } });
    popup("modelpop", { { "Update2", "&Update" }, { "SaveModel1", "Save Model..." } });
    popup("helppop", { { "Edit2", "Edit" } });
    popup("userdirpop", { { "Edit3", "Edit" } });
}

void TQuorvelF::giveMenuKeysPrecedence()
{
    // Main-menu shortcuts come before the editor's own keys: an editor key that
    // a menu item also uses is taken from the editor.
    QsciCommandSet* commands = editor_->standardCommands();
    // Every registered command with every one of its shortcuts, including those of unplaced tool
    // bar commands.
    for (const auto& [name, a] : actions_)
        for (const QKeySequence& seq : a->shortcuts()) {
            // The shortcut context belongs to the whole action, so break skips all of that
            // action's keys, not just one.
            if (a->shortcutContext() == Qt::WidgetShortcut)
                break; // only shown: the editor's own key
            if (seq.isEmpty())
                continue;
            // Only the first key of a sequence is compared. For example, Ctrl+F claims the
            // editor's Ctrl+F whether QScintilla holds it as the primary or the alternate key.
            const int key = seq[0].toCombined();
            // A key of 0 leaves the editor command without that key; both slots are checked
            // because either may hold the combination.
            for (QsciCommand* c : commands->commands()) {
                if (c->key() == key)
                    c->setKey(0);
                if (c->alternateKey() == key)
                    c->setAlternateKey(0);
            }
        }
}

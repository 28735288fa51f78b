/*
 * Keeps a tab bar in step with the document list and turns tab actions into document commands.
 * refresh rebuilds the tabs whenever the documents are listed again, with signals blocked so the
 * rebuild triggers no switch. Selecting, moving, stepping and closing call back into TDocuments,
 * through run_ for switches and closes and directly for moves. Window-wide shortcuts step through
 * the documents, and a middle click closes the tab under the pointer.
 */
#include "shell/DocumentTabs.h"

#include "base/Documents.h"
#include "base/Paths.h"

#include <QAction>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <utility>

TDocumentTabs::TDocumentTabs(TDocuments& docs, std::function<void(const std::function<void()>&)> run, QWidget& window)
    : docs_(docs)
    , run_(std::move(run))
{
    setObjectName(QStringLiteral("DocumentTabs"));
    setTabsClosable(true);
    setMovable(true);
    setExpanding(false);
    setDocumentMode(true);
    setElideMode(Qt::ElideMiddle);
    setUsesScrollButtons(true);
    setFocusPolicy(Qt::NoFocus);
    connect(&docs_, &TDocuments::documentsListed, this, &TDocumentTabs::refresh);
    connect(this, &QTabBar::currentChanged, this, &TDocumentTabs::show);
    connect(this, &QTabBar::tabCloseRequested, this, &TDocumentTabs::closeDocument);
    // Moving a tab moves the document too, so tab positions and list indices stay equal.
    connect(this, &QTabBar::tabMoved, this, [this](int from, int to) { docs_.MoveDocument(from, to); });

    const struct {
        const char* name;
        QKeySequence::StandardKey keys;
        int direction;
    } steps[]
        = { { "NextDocument", QKeySequence::NextChild, 1 }, { "PreviousDocument", QKeySequence::PreviousChild, -1 } };
    for (const auto& s : steps) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(s.name));
        a->setShortcuts(s.keys);
        // WindowShortcut lets the keys work anywhere in the window even though the bar never takes
        // focus.
        a->setShortcutContext(Qt::WindowShortcut);
        window.addAction(a);
        connect(a, &QAction::triggered, this, [this, d = s.direction] { step(d); });
    }
    refresh();
}

void TDocumentTabs::refresh()
{
    // Without this, setting tabs and the current index would fire currentChanged and switch
    // documents during the rebuild.
    const QSignalBlocker quiet(this);
    const auto& list = docs_.documents();
    const int n = int(list.size());
    // Existing tabs are reused and only the surplus is added or removed, before all texts are
    // reset.
    while (count() > n)
        removeTab(count() - 1);
    while (count() < n)
        addTab(QString());
    for (int i = 0; i < n; ++i) {
        const TDocuments::Entry& entry = list[std::size_t(i)];
        const QString name = PathToQString(TDocuments::ShownName(entry));
        // A leading "*" marks a modified document; an unnamed one shows its shown name as its
        // tooltip.
        setTabText(i, (docs_.entryModified(i) ? QStringLiteral("*") : QString()) + name);
        setTabToolTip(i, entry.path.empty() ? name : PathToQString(entry.path));
    }
    if (const int current = docs_.currentIndex(); current >= 0)
        setCurrentIndex(current);
    // The bar is hidden when no document is open.
    setVisible(n > 0);
}

void TDocumentTabs::show(int index)
{
    // Selecting the document that is already current does nothing.
    if (index >= 0 && index != docs_.currentIndex())
        run_([&] { docs_.WindowItemClick(index); });
}

void TDocumentTabs::step(int direction)
{
    const int n = int(docs_.documents().size());
    if (n == 0)
        return;
    const int current = docs_.currentIndex();
    // Steps wrap around. For example, with n = 3, current 0 and direction -1, next is (0 - 1 + 3)
    // % 3 = 2. With no current document, the step goes to the first or last.
    const int next = current < 0 ? (direction > 0 ? 0 : n - 1) : (current + direction + n) % n;
    run_([&] { docs_.WindowItemClick(next); });
}

void TDocumentTabs::closeDocument(int index)
{
    run_([&] {
        const SourceEditor::Document shown = docs_.shownDocument();
        // Only when another tab was current does the code afterwards return to what was shown
        // before.
        const bool another = docs_.currentIndex() != index;
        // The document is made current first, since Close1Click closes the current one.
        docs_.WindowItemClick(index);
        docs_.Close1Click();
        // An unnamed text shown before was parked by the switch: it is found too.
        if (const int back = another ? docs_.IndexOfDocument(shown) : -1; back >= 0)
            docs_.WindowItemClick(back);
    });
}

void TDocumentTabs::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        // Only the tab under the press is remembered; closing waits for the release.
        middlePressed_ = tabAt(event->position().toPoint());
        event->accept();
        return;
    }
    // A click on the tab that is already selected while the editor shows an
    // unnamed text brings its document back.
    const int at = tabAt(event->position().toPoint());
    QTabBar::mousePressEvent(event);
    // Runs after the base handler, so currentIndex already reflects this click.
    if (event->button() == Qt::LeftButton && at >= 0 && at == currentIndex())
        show(at);
}

void TDocumentTabs::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        const int pressed = std::exchange(middlePressed_, -1);
        // A tab closes only when the press and the release fall on the same tab; releasing
        // elsewhere cancels the close.
        if (pressed >= 0 && pressed == tabAt(event->position().toPoint()))
            closeDocument(pressed);
        event->accept();
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

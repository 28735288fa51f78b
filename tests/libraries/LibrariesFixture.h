#pragma once
#include "libraries/Libraries.h"
#include "libraries/LibraryLists.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QListWidget>

namespace testsupport {

// The main window with short ways to the user libraries and the editor.
class LibrariesFixture : public MainWindowFixture {
protected:
    TLibraries& libs() { return *window->libraries; }
    void trigger(const char* command) { window->action(QString::fromLatin1(command))->trigger(); }
    SourceEditor& editor() { return window->editor(); }
    // The editor holding `text`, all of it selected (or none of it).
    void editorHolds(const std::string& text, bool selected)
    {
        editor().setTextBytes(text);
        if (selected)
            editor().selectAll();
    }
    std::string editorBytes() { return editor().fileBytes(); }
    static QStringList rows(const QListWidget& list)
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.item(i)->text();
        return out;
    }
    // A double-click on a row, as the list reports it.
    static void doubleClick(QListWidget& list, int row)
    {
        list.setCurrentRow(row);
        emit list.itemDoubleClicked(list.item(row));
    }
};

} // namespace testsupport

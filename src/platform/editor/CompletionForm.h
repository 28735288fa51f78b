#pragma once
// The proposal list: a borderless window at the caret holding a list of
// words. Enter closes it with OK, Escape with Cancel, each when the key is
// released (so that neither key reaches the window below); a double click
// takes the word under the mouse.
#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

class TcompletionF : public QDialog {
    Q_OBJECT
public:
    explicit TcompletionF(QWidget* parent = nullptr);

    // Fills the list, nothing selected, and fits the window to it.
    void setItems(const std::vector<std::string>& items);
    // The selected word; empty when none is selected.
    std::string selectedItem() const;
    // Places the window's top-left corner at the point, kept on its screen.
    void placeAt(const QPoint& screenPoint);

    QListWidget* list = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToItems();
};

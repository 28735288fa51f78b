#pragma once
// Search and replace in the editor: the search state kept between searches,
// the find and replace dialogs, the search for the selected text and the jump
// to a character position.
#include <QObject>

#include <string>

class Workbench;

class TSearchTools : public QObject {
    Q_OBJECT
public:
    explicit TSearchTools(Workbench& workbench);
    ~TSearchTools() override;

    void CharavterPosition1Click();

private:
    Workbench& w_;
};

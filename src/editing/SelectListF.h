#pragma once
// "Objects": a list of names to choose one from, with OK and Cancel.
#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

class TSelectListF : public QDialog {
    Q_OBJECT
public:
    explicit TSelectListF(QWidget* parent = nullptr);

    void setNames(const std::vector<std::string>& names);
    // The chosen name; empty when none is selected.
    std::string selectedName() const;

    QListWidget* ListBox1 = nullptr;
};

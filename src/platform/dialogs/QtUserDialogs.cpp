/*
 * Answers the program's UserDialogs requests with Qt's message, input, file, folder, colour, font
 * and print dialogs. Texts cross the interface as UTF-8 std::string, while file paths go through
 * Qt's local file-name encoding. Each box is parented to owner(), which picks the active window,
 * else the last non-dialog window seen by the focus watch, else the window set with
 * setParentWindow. A cancelled dialog comes back as nullopt, an empty list or false.
 */
#include "platform/dialogs/QtUserDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QWindow>

namespace {

// Message texts, captions and filters are UTF-8; paths go through fromPath and toPath instead.
QString fromBytes(const std::string& s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
std::string toBytes(const QString& s)
{
    return s.toStdString();
}
// QFile's decodeName and encodeName are used so that a name returned by toPath round-trips through
// fromPath.
QString fromPath(const std::string& p)
{
    return QFile::decodeName(QByteArray(p.data(), qsizetype(p.size())));
}
std::string toPath(const QString& p)
{
    return QFile::encodeName(p).toStdString();
}

// The first text field in the dialog's tab order that the user can reach.
QLineEdit* firstField(QDialog& dialog)
{
    // Walks the tab chain from the widget after the dialog until it comes back to the dialog, so
    // each widget is visited at most once.
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain()) {
        auto* field = qobject_cast<QLineEdit*>(w);
        if (field && field->isEnabled() && (field->focusPolicy() & Qt::TabFocus) && field->isVisibleTo(&dialog))
            return field;
    }
    return nullptr;
}

QString startPath(const FileDialogRequest& r)
{
    // With both fields empty the result is empty and prepare sets no start folder.
    if (r.fileName.empty())
        return fromPath(r.folder);
    if (r.folder.empty())
        return fromPath(r.fileName);
    return QDir(fromPath(r.folder)).filePath(fromPath(r.fileName));
}

void prepare(QFileDialog& d, const FileDialogRequest& r)
{
    d.setWindowTitle(fromBytes(r.title));
    if (!r.filter.empty())
        d.setNameFilters(fromBytes(r.filter).split(QStringLiteral(";;")));
    if (!r.defaultSuffix.empty())
        d.setDefaultSuffix(fromBytes(r.defaultSuffix));
    QString start = startPath(r);
    if (!start.isEmpty()) {
        QFileInfo info(start);
        // A folder is opened as it is; anything else opens its folder with the name preselected,
        // which also works for a file that does not exist yet.
        if (info.isDir())
            d.setDirectory(start);
        else {
            d.setDirectory(info.absolutePath());
            d.selectFile(info.fileName());
        }
    }
}

} // namespace

QtUserDialogs::QtUserDialogs(QString title)
    : title_(std::move(title))
    , focusWatch_(std::make_unique<QObject>())
{
    // The receiver is focusWatch_, so destroying it with this object ends the connection before
    // the lambda's this could dangle.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::focusWindowChanged, focusWatch_.get(), [this] {
            // Dialogs are skipped, so while a box is open lastWorkWindow_ still names the window
            // the user was working in.
            if (QWidget* active = QApplication::activeWindow(); active && !qobject_cast<QDialog*>(active))
                lastWorkWindow_ = active;
        });
}

QtUserDialogs::~QtUserDialogs() = default;

QWidget* QtUserDialogs::owner() const
{
    // The window the user is working in (a tool window that stays on top,
    // say), so that the box opens in front of it and not behind it.
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    // QPointer is null once that window is deleted, so a closed-and-destroyed window is never
    // returned.
    if (lastWorkWindow_ && lastWorkWindow_->isVisible())
        return lastWorkWindow_;
    return parent_;
}

void QtUserDialogs::showMessage(const std::string& text)
{
    QMessageBox::information(owner(), title_, fromBytes(text));
}

void QtUserDialogs::showError(const std::string& text)
{
    QMessageBox::critical(owner(), title_, fromBytes(text));
}

DialogAnswer QtUserDialogs::confirm(const std::string& text, bool withCancel)
{
    auto buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, title_, fromBytes(text), buttons, owner());
    // Escape gives Cancel when there is one, else No.
    box.setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return DialogAnswer::Yes;
    case QMessageBox::No:
        return DialogAnswer::No;
    default:
        // Any other result, such as a box closed some other way, counts as Cancel or, without it,
        // as No.
        return withCancel ? DialogAnswer::Cancel : DialogAnswer::No;
    }
}

DialogAnswer QtUserDialogs::choose(const std::string& text, const std::array<std::string, 3>& captions)
{
    QMessageBox box(QMessageBox::Question, title_, fromBytes(text), QMessageBox::NoButton, owner());
    const std::array<std::pair<QMessageBox::ButtonRole, DialogAnswer>, 3> roles { {
        { QMessageBox::YesRole, DialogAnswer::Yes },
        { QMessageBox::NoRole, DialogAnswer::No },
        { QMessageBox::RejectRole, DialogAnswer::Cancel },
    } };
    std::array<QAbstractButton*, 3> buttons {};
    for (std::size_t i = 0; i < roles.size(); ++i)
        buttons[i] = box.addButton(fromBytes(captions[i]), roles[i].first);
    // addButton with a caption returns a QPushButton, so the cast holds; the first caption is the
    // default and the third answers Escape.
    box.setDefaultButton(static_cast<QPushButton*>(buttons[0]));
    box.setEscapeButton(buttons[2]);
    box.exec();
    for (std::size_t i = 0; i < roles.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return roles[i].second;
    // No recognised button clicked counts as Cancel.
    return DialogAnswer::Cancel;
}

std::optional<std::string> QtUserDialogs::inputBox(
    const std::string& caption, const std::string& prompt, const std::string& value)
{
    bool ok = false;
    QString answer = QInputDialog::getText(
        owner(), fromBytes(caption), fromBytes(prompt), QLineEdit::Normal, fromBytes(value), &ok);
    if (!ok)
        return std::nullopt;
    return toBytes(answer);
}

std::optional<std::string> QtUserDialogs::openFileName(const FileDialogRequest& request)
{
    QFileDialog d(owner());
    prepare(d, request);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // An accepted dialog with no selected file is treated like a cancel.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return toPath(d.selectedFiles().first());
}

std::vector<std::string> QtUserDialogs::openFileNames(const FileDialogRequest& request)
{
    QFileDialog d(owner());
    prepare(d, request);
    d.setFileMode(QFileDialog::ExistingFiles);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    std::vector<std::string> result;
    if (d.exec() == QDialog::Accepted)
        for (const QString& f : d.selectedFiles())
            result.push_back(toPath(f));
    return result;
}

std::optional<std::string> QtUserDialogs::saveFileName(const FileDialogRequest& request)
{
    QFileDialog d(owner());
    prepare(d, request);
    d.setFileMode(QFileDialog::AnyFile);
    d.setAcceptMode(QFileDialog::AcceptSave);
    // The program asks its own question before it replaces a file.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    return toPath(d.selectedFiles().first());
}

std::optional<std::string> QtUserDialogs::selectFolder(const std::string& caption, const std::string& start)
{
    QString dir = QFileDialog::getExistingDirectory(owner(), fromBytes(caption), fromPath(start));
    // getExistingDirectory returns an empty string when cancelled.
    if (dir.isEmpty())
        return std::nullopt;
    return toPath(dir);
}

std::optional<QColor> QtUserDialogs::selectColor(const QColor& initial)
{
    QColor c = QColorDialog::getColor(initial, owner(), title_);
    // QColorDialog returns an invalid colour when cancelled, which is mapped to nullopt.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

std::optional<QFont> QtUserDialogs::selectFont(const QFont& initial)
{
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, owner(), title_);
    if (!ok)
        return std::nullopt;
    return f;
}

bool QtUserDialogs::showModal(QDialog& dialog)
{
    // A dialog shown again would give the focus back to whatever had it when
    // it closed (its OK button, say): it opens ready to type over its first field.
    if (QLineEdit* field = firstField(dialog)) {
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
    }
    return dialog.exec() == QDialog::Accepted;
}

bool QtUserDialogs::selectPrinter(QPrinter& printer)
{
    // The dialog writes the user's settings into the given printer; the result only says whether
    // it was accepted.
    QPrintDialog dialog(&printer, owner());
    return dialog.exec() == QDialog::Accepted;
}

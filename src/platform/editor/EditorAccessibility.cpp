/*
 * Keeps a list of editor class names whose widgets get a bare QAccessibleWidget from an installed
 * factory while no screen reader is active, and an activation observer that deletes those bare
 * interfaces once accessibility turns on, so that the next query gets the widget's own interface.
 * The same observer keeps the listening flag up to date and calls every registered watch on each
 * change. Registering a class or a watch installs the observer on first use.
 */
#include "platform/editor/EditorAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace editoraccessibility {

namespace {

// The registered class names, in order and without duplicates.
std::vector<QByteArray>& plainClasses()
{
    static std::vector<QByteArray> classes;
    return classes;
}

// Set from the activation notice, which comes before Qt's own flag changes.
bool& listening()
{
    // Starts from Qt's state at first use and then follows the observer.
    static bool flag = QAccessible::isActive();
    return flag;
}

bool isPlainClass(const QString& className)
{
    for (const QByteArray& name : plainClasses())
        if (className == QLatin1String(name))
            return true;
    return false;
}

bool inheritsPlainClass(const QWidget* w)
{
    for (const QByteArray& name : plainClasses())
        if (w->inherits(name.constData()))
            return true;
    return false;
}

// Plain interfaces are marked by this role, which the widget's own text
// interface never reports.
constexpr QAccessible::Role kPlainRole = QAccessible::EditableText;

// Returning null leaves the widget to Qt's other factories and its own interface: that is what
// unlisted classes get, and every class once a reader listens.
QAccessibleInterface* plainInterface(const QString& className, QObject* object)
{
    if (listening() || !isPlainClass(className) || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), kPlainRole);
}

bool isPlain(QAccessibleInterface* iface)
{
    // The text interface tells the widget's own interface apart from a plain one of the same role.
    return iface && iface->role() == kPlainRole && !iface->textInterface();
}

struct ListeningWatch {
    QPointer<QObject> context;
    std::function<void()> changed;
};

std::vector<ListeningWatch>& watches()
{
    static std::vector<ListeningWatch> list;
    return list;
}

void tellWatches()
{
    // Watches whose context object has been destroyed are dropped first and never called again.
    std::erase_if(watches(), [](const ListeningWatch& w) { return w.context.isNull(); });
    // A copy: a watch may add another while it is told.
    const std::vector<ListeningWatch> now = watches();
    for (const ListeningWatch& w : now)
        if (w.context)
            w.changed();
}

class DropPlainOnActivation : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        listening() = active;
        if (active)
            dropPlainInterfaces();
        tellWatches();
    }

private:
    static void dropPlainInterfaces()
    {
        // Only widgets of a listed class are looked at; an interface deleted by its id is asked
        // for again at the next query, where plainInterface now declines.
        for (QWidget* w : QApplication::allWidgets()) {
            if (!inheritsPlainClass(w))
                continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            if (isPlain(iface))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
    }
};

void observeActivation()
{
    static DropPlainOnActivation observer;
    // Installs the observer once, however often this runs; the comma expression only yields the
    // true that initialises the static.
    static const bool installed = (QAccessible::installActivationObserver(&observer), true);
    (void)installed;
}

} // namespace

void useWidgetTextInterfaceOnlyWhenListened(const char* className)
{
    const QByteArray name(className);
    for (const QByteArray& known : plainClasses())
        if (known == name)
            return;
    // The factory is installed with the first class only; it finds later ones through the list.
    if (plainClasses().empty())
        QAccessible::installFactory(plainInterface);
    observeActivation();
    plainClasses().push_back(name);
}

bool screenReaderListening()
{
    return listening();
}

void whenListeningChanges(QObject* context, std::function<void()> changed)
{
    observeActivation();
    watches().push_back({ context, std::move(changed) });
}

bool hasTextInterface(QWidget* editor)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(editor);
    return iface && iface->textInterface();
}

} // namespace editoraccessibility

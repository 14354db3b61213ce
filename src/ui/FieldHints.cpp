/*
 * Turns mouse moves over registered widgets into text for one label. Every watched widget has this
 * object as its event filter, and the entry kept for it in m_hints decides between a hint and an
 * empty panel.
 */
#include "ui/FieldHints.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

FieldHints::FieldHints(QLabel &panel, QObject *parent)
    : QObject(parent)
    , m_panel(panel)
{ }

void FieldHints::watch(QWidget *widget)
{
    // Without tracking, Qt reports moves only while a mouse button is held down.
    widget->setMouseTracking(true);
    // A control that passes the move on would let the part behind it clear the hint it set.
    widget->setAttribute(Qt::WA_NoMousePropagation);
    widget->installEventFilter(this);
}

void FieldHints::addHint(QWidget *widget, const QString &text)
{
    addHint(widget, [text] { return text; });
}

void FieldHints::addHint(QWidget *widget, HintText text)
{
    m_hints.insert(widget, std::move(text));
    watch(widget);
}

void FieldHints::addClearing(QWidget *widget)
{
    m_hints.insert(widget, HintText());
    watch(widget);
}

void FieldHints::addQuiet(QWidget *widget)
{
    widget->setAttribute(Qt::WA_NoMousePropagation);
}

bool FieldHints::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        // An entry with an empty function clears the panel; a widget with no entry leaves it
        // alone.
        const auto hint = m_hints.constFind(watched);
        if (hint != m_hints.constEnd())
            m_panel.setText(*hint ? (*hint)() : QString());
    }
    return QObject::eventFilter(watched, event);
}

#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QWidget;

// The hint line: a mouse move over a control writes its hint into the status bar's first panel,
// over a clearing part of the window it empties the panel, and over a quiet part it leaves the
// last hint standing. Nothing else changes the line.
class FieldHints : public QObject
{
    Q_OBJECT
public:
    using HintText = std::function<QString()>;

    explicit FieldHints(QLabel &panel, QObject *parent = nullptr);

    void addHint(QWidget *widget, const QString &text);
    // The text is chosen at the moment of the move.
    void addHint(QWidget *widget, HintText text);
    void addClearing(QWidget *widget);
    // Moves over the widget (and its children) reach no part of the window behind it.
    void addQuiet(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *widget);

    QLabel &m_panel;
    QHash<QObject *, HintText> m_hints;
};

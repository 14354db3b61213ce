/*
 * Shows the state of an engine data update and passes the button's clicks on to it. The
 * constructor asks the core for a new update object, whose change signal makes the window read its
 * texts, line visibility and button caption afresh. The window keeps no pointer to that object:
 * each method asks the core for it and copes with null. Once closing has set the unloaded flag,
 * the update is neither started, shown nor clicked from here.
 */
#include "ui/frmUpdateEngines.h"

#include "app/clsMain.h"
#include "ui/CentreWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmUpdateEngines::frmUpdateEngines(clsMain &core, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , m_core(core)
{
    setObjectName(QStringLiteral("frmUpdateEngines"));
    setWindowTitle(QStringLiteral("Update Engine Data"));

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setWordWrap(true);
    QFont font = m_label1->font();
    font.setPointSizeF(9.75);
    m_label1->setFont(font);
    QPalette blue = m_label1->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_label1->setPalette(blue);
    // Room for the longest message in three lines, in letters of the label's own font.
    m_label1->setMinimumWidth(QFontMetrics(font).averageCharWidth() * 64);
    m_label1->setMinimumHeight(QFontMetrics(font).lineSpacing() * 4);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setMinimumHeight(m_label2->fontMetrics().lineSpacing());

    m_command1 = new QPushButton(this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setDefault(true);
    connect(m_command1, &QPushButton::clicked, this, &frmUpdateEngines::command1Click);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_command1);
    buttonRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_label2);
    layout->addLayout(buttonRow);
    // The window follows the layout's size hint and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    EngineDataUpdate &update = m_core.newEngineDataUpdate();
    connect(&update, &EngineDataUpdate::changed, this, &frmUpdateEngines::showUpdate);
    connect(&update, &EngineDataUpdate::closeRequested, this, &QWidget::close);
    // Connecting replays no earlier signal, so the first texts are fetched by hand, before the
    // window is measured and centred.
    showUpdate();

    adjustSize();
    centreWindow(*this);
}

void frmUpdateEngines::updateEngineData()
{
    if (EngineDataUpdate *update = m_core.engineDataUpdate(); update && !m_unloaded)
        update->updateEngineData();
}

void frmUpdateEngines::showUpdate()
{
    const EngineDataUpdate *update = m_core.engineDataUpdate();
    if (!update || m_unloaded)
        return;
    m_label1->setText(update->label1Text());
    m_label2->setText(update->label2Text());
    // Hidden, the line keeps its place, so the window does not change its size.
    QSizePolicy policy = m_label2->sizePolicy();
    // The getter returned a copy, so this takes effect only when the policy is set back on the
    // label.
    policy.setRetainSizeWhenHidden(true);
    m_label2->setSizePolicy(policy);
    m_label2->setVisible(update->isLabel2Visible());
    m_command1->setText(update->buttonCaption());
}

void frmUpdateEngines::command1Click()
{
    // With no update to press, the button still works as a plain close.
    if (EngineDataUpdate *update = m_core.engineDataUpdate(); update && !m_unloaded)
        update->pressButton();
    else
        close();
}

void frmUpdateEngines::closeEvent(QCloseEvent *event)
{
    // Closed by any means, the update ends here: nothing more is fetched or written.
    if (!m_unloaded) {
        // Set before the update is ended, so that a change signalled meanwhile is not drawn, and a
        // repeated close neither ends it nor emits the signal twice.
        m_unloaded = true;
        m_core.endEngineDataUpdate();
        Q_EMIT closed();
    }
    event->accept();
}

/*
 * Edits the proxy mode, the proxy server and the time-out through a PreferenceDialogModel obtained
 * from the core. The constructor builds the widgets, loads them from the model and only then
 * connects the options, so that loading is not mistaken for a choice. A choice of option goes to
 * the model at once, while the two texts are handed over only on OK, after the time-out has been
 * checked. Cancel is passed on to the model before the dialog closes.
 */
#include "ui/frmPreference.h"

#include "app/clsMain.h"
#include "ui/AccessibleNames.h"
#include "ui/Prompt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmPreference::frmPreference(clsMain &core, QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_model(core.openPreferenceDialog())
{
    setObjectName(QStringLiteral("frmPreference"));
    setWindowTitle(QStringLiteral("Preferences"));
    setModal(true);

    auto *frameProxy = new QGroupBox(QStringLiteral("Proxy"), this);
    frameProxy->setObjectName(QStringLiteral("Frame1_0"));
    auto *label2 = new QLabel(
        QStringLiteral(
            "A network proxy is used to provide additional security between your computer and "
            "the Internet and/or to increase performance between networks by reducing "
            "redundant traffic via caching. Please contact your Internet Service Provide to "
            "check if you use a Proxy server."),
        frameProxy);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    // A wrapped label in a fixed-size dialog needs a width of its own, in letters of the font.
    label2->setMinimumWidth(fontMetrics().averageCharWidth() * 62);

    // The group's ids are the loop index, and the same number indexes captions and m_optProxy and
    // is passed to selectOption; 2 is the proxy server.
    auto *options = new QButtonGroup(this);
    const std::array<QString, 3> captions = {QStringLiteral("Default"),
                                             QStringLiteral("Direct to internet"),
                                             QStringLiteral("Proxy Server")};
    auto *grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        m_optProxy[i] = new QRadioButton(captions[i], frameProxy);
        m_optProxy[i]->setObjectName(QStringLiteral("optProxy_%1").arg(i));
        options->addButton(m_optProxy[i], i);
        grid->addWidget(m_optProxy[i], i, 0);
    }
    m_txtProxy = new QLineEdit(frameProxy);
    m_txtProxy->setObjectName(QStringLiteral("txtProxy"));
    grid->addWidget(m_txtProxy, 2, 1);
    // The box stands on the row of its option, which is its label.
    AccessibleNames::name(*m_txtProxy, captions[2]);
    grid->setColumnStretch(1, 1);
    auto *proxyLayout = new QVBoxLayout(frameProxy);
    proxyLayout->addWidget(label2);
    proxyLayout->addLayout(grid);

    auto *frameTimeOut = new QGroupBox(QStringLiteral("Time Out"), this);
    frameTimeOut->setObjectName(QStringLiteral("Frame1_1"));
    auto *label10 =
        new QLabel(QStringLiteral("How long should wait for a server to respond: "), frameTimeOut);
    label10->setObjectName(QStringLiteral("label1_0"));
    m_txtTimeOut = new QLineEdit(frameTimeOut);
    m_txtTimeOut->setObjectName(QStringLiteral("txtTimeOut"));
    // Twice the width of six digits, ample for the longest accepted value, 32767, with its five.
    m_txtTimeOut->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) * 2);
    auto *label11 = new QLabel(QStringLiteral("Seconds"), frameTimeOut);
    label11->setObjectName(QStringLiteral("label1_1"));
    label10->setBuddy(m_txtTimeOut);
    AccessibleNames::nameBuddy(*label10);
    auto *timeOutRow = new QHBoxLayout(frameTimeOut);
    timeOutRow->addWidget(label10);
    timeOutRow->addWidget(m_txtTimeOut);
    timeOutRow->addWidget(label11);
    timeOutRow->addStretch(1);

    const std::array<QString, 2> buttons = {QStringLiteral("&OK"), QStringLiteral("&Cancel")};
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (int i = 0; i < 2; ++i) {
        m_command1[i] = new QPushButton(buttons[i], this);
        m_command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Push buttons in a QDialog are auto-default, so a focused one would take over the Enter
        // key. Switched off, Enter in a text box goes to OK, the default set after the loop.
        m_command1[i]->setAutoDefault(false);
        buttonRow->addWidget(m_command1[i]);
        connect(m_command1[i], &QPushButton::clicked, this, [this, i] { command1Click(i); });
    }
    m_command1[0]->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frameProxy);
    layout->addWidget(frameTimeOut);
    layout->addLayout(buttonRow);
    // Ties the dialog to its layout's size hint, so the user cannot resize it and it follows the
    // font.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The load: the option of the current AccessType, the proxy and the time-out as text.
    m_txtProxy->setText(m_model->proxyText());
    m_txtTimeOut->setText(m_model->timeOutText());
    // selectedOption is used as an index and must lie between 0 and 2. No slot is connected yet,
    // so this check does not call optProxyClick.
    m_optProxy[m_model->selectedOption()]->setChecked(true);
    m_txtProxy->setEnabled(m_model->isProxyEnabled());
    // A mouse click that changes the option raises both this signal and the toggle below, so
    // optProxyClick may run twice with the same id and has to stay harmless when repeated.
    connect(options, &QButtonGroup::idClicked, this, &frmPreference::optProxyClick);
    // Arrow keys move the check inside the group without a click.
    connect(options, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A move from option 0 to 2 toggles twice, 0 off and 2 on; only the one switched on
        // counts.
        if (checked)
            optProxyClick(id);
    });

    setTabOrder(m_optProxy[0], m_optProxy[1]);
    setTabOrder(m_optProxy[1], m_optProxy[2]);
    setTabOrder(m_optProxy[2], m_txtProxy);
    setTabOrder(m_txtProxy, m_txtTimeOut);
    setTabOrder(m_txtTimeOut, m_command1[0]);
    setTabOrder(m_command1[0], m_command1[1]);
}

// Defined here because the header only forward-declares PreferenceDialogModel, and the unique_ptr
// needs the full type to delete it.
frmPreference::~frmPreference() = default;

// The model decides whether the proxy box is open, so it has to be told of the option before it is
// asked.
void frmPreference::optProxyClick(int index)
{
    m_model->selectOption(index);
    m_txtProxy->setEnabled(m_model->isProxyEnabled());
}

void frmPreference::command1Click(int index)
{
    if (index == 0) {
        // Checked before ok is called, so a bad time-out leaves the model untouched by either
        // text.
        if (!PreferenceDialogModel::isValidTimeOut(m_txtTimeOut->text())) {
            // Nothing is taken: the dialog stays open on the box to mend.
            Prompt::message(this,
                            QStringLiteral("The time-out must be a whole number of seconds from 1 "
                                           "to 32767."),
                            Prompt::Icon::Exclamation);
            m_txtTimeOut->setFocus(Qt::OtherFocusReason);
            m_txtTimeOut->selectAll();
            return;
        }
        // A failed save does not keep the dialog open: the user is told, and it still closes as
        // accepted because the values apply to this run of the program.
        if (!m_model->ok(m_txtProxy->text(), m_txtTimeOut->text()))
            Prompt::message(
                this,
                QStringLiteral(
                    "The preferences could not be saved; they apply until the program ends."),
                Prompt::Icon::Exclamation);
        accept();
        return;
    }
    // The model hears of the cancel first, then the dialog closes with the rejected result.
    m_model->cancel();
    reject();
}

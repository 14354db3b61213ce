#pragma once

#include <QWidget>

class clsMain;
class QLabel;
class QPushButton;

// The window of the engine data update: it shows where the update stands and offers one button.
class frmUpdateEngines : public QWidget
{
    Q_OBJECT
public:
    explicit frmUpdateEngines(clsMain &core, QWidget *parent = nullptr);

    // Starts the update (or shows the busy message while one is still on its way).
    void updateEngineData();

Q_SIGNALS:
    // The window closed by its button or its close box: the main window shows itself again.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showUpdate();
    void command1Click();

    clsMain &m_core;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QPushButton *m_command1 = nullptr;
    bool m_unloaded = false;
};

#pragma once

#include <QDialog>

#include <array>
#include <memory>

class clsMain;
class PreferenceDialogModel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The preferences dialog: proxy mode, proxy server and time-out. Modal; OK stores and applies.
class frmPreference : public QDialog
{
    Q_OBJECT
public:
    explicit frmPreference(clsMain &core, QWidget *parent = nullptr);
    ~frmPreference() override;

private:
    void optProxyClick(int index);
    void command1Click(int index);

    std::unique_ptr<PreferenceDialogModel> m_model;
    std::array<QRadioButton *, 3> m_optProxy {};
    std::array<QPushButton *, 2> m_command1 {};
    QLineEdit *m_txtProxy = nullptr;
    QLineEdit *m_txtTimeOut = nullptr;
};

// Small modal dialogs of the sequence document: Choose Effect, Image
// Quality (the anti-alias level) and Image Properties. Each is filled from
// its public members and read back into them when the user confirms.
#pragma once

#include "XformUnit.h"

#include <QDialog>
#include <QString>

class CFilSpec;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CChFilDlg : public QDialog {
    Q_OBJECT
public:
    explicit CChFilDlg(QWidget* parent = nullptr);
    int exec() override;
    void accept() override;
    void reject() override; // "None"

    int m_iFilter = 0;       // 0 to 49; 50 after None
    int m_bWizardChooses = 0;

    QComboBox* List() const { return m_list; }
    QCheckBox* WizardBox() const { return m_wizard; }

private:
    void OnWizardClicked();

    QComboBox* m_list;
    QCheckBox* m_wizard;
};

// The Choose Effect dialog on `spec`: on OK the wizard-all flag takes the
// check box, and either the wizard chooses (from the usage counts) or the
// chosen effect becomes the type; true. Anything else changes nothing.
bool ChooseEffectDlg(CFilSpec& spec, int usage[NUM_XFORMS], QWidget* parent = nullptr);

class CAntiAliasDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAntiAliasDlg(QWidget* parent = nullptr);
    int exec() override;
    void OnSet();
    void OnApplyNow();
    QRadioButton* Radio(int level) const;

    int m_iLevel = 1;
    int m_bApplyNow = 0;

private:
    void FillControls();
    void ReadControls();

    QRadioButton* m_normal;
    QRadioButton* m_medium;
    QRadioButton* m_high;
};

class CImagePropsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CImagePropsDlg(QWidget* parent = nullptr);
    int exec() override;
    QString FieldText(int id) const;

    QString m_csXform, m_csPixels, m_csBytes, m_csOriginal, m_csSavedAs, m_csSequence;
};

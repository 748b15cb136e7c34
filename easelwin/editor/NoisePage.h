// The Noise page: random walks and kernel value noise over the picture
// ("Image") or under the brush, with the kernel-size dialog ("Kernel").
#pragma once

#include "Imagenoise.h"
#include "ToolPage.h"

class QCheckBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

class TNoisePage : public TToolPage {
public:
    explicit TNoisePage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    bool Strokes() const override { return true; }
    bool Prepare() override;
    void ApplyToImage() override;

    // The page's controls as the engine takes them.
    NoiseSettings ReadNoiseSettings() const;
    void Noise_btn21Click();

    QListWidget* Noise_LB1 = nullptr;
    QListWidget* Noise_LB2 = nullptr;
    QStackedWidget* NoiseBook = nullptr;
    QRadioButton* Noise_rbt1 = nullptr; // "Repeat"
    QRadioButton* Noise_rbt2 = nullptr; // "Propagate"
    QRadioButton* Noise_rbt3 = nullptr; // "Tree"
    QSpinBox* Noise_ed1 = nullptr;      // "Step"
    QSpinBox* Noise_ed2 = nullptr;      // "Range"
    QSpinBox* Noise_ed3 = nullptr;      // "Iterations"
    QCheckBox* Noise_chk1 = nullptr;    // "Range decr."
    QCheckBox* Noise_chk2 = nullptr;    // "Leaves only"
    QSpinBox* Noise_ed21 = nullptr;     // "8va"
    QSpinBox* Noise_ed22 = nullptr;     // "Scale"
    QCheckBox* Noise_chk24 = nullptr;   // "Normalize"
    QCheckBox* Noise_chk25 = nullptr;   // "Invert"
    QPushButton* Noise_btn21 = nullptr; // "Kernel"

    TNoiseEngine Engine;

protected:
    void ListClicked(QListWidget* list, int index) override;
};

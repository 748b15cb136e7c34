// The colour twist page: a 4x4 colour matrix typed into sixteen boxes (rows
// make blue, green and red from the three channels and a constant), its
// scaling to the library's integers and the 17 built-in matrices. Strokes
// twist through the page frame; "Image" twists the whole picture.
#pragma once

#include "Colortwister.h"
#include "IplPage.h"

#include <array>

class QLineEdit;
class QListWidget;
class QRadioButton;

class TTwistPage : public TIplPage {
public:
    explicit TTwistPage(TEaselwinForm& form) : TIplPage(form, 23) {}

    void Build(QWidget* page) override;
    void StartUp() override;
    bool Prepare() override;
    void ApplyToImage() override;

    // Writes preset `index` into the boxes and checks its scaling; -1
    // writes the identity and leaves the scaling.
    void LoadTwistPreset(int index);
    // The boxes as numbers (0 where a box holds none) and the checked scaling.
    TwistMatrix Matrix() const;
    int Scaling() const;

    std::array<QLineEdit*, 16> Boxes{};
    QRadioButton* Twist_rbt1 = nullptr; // "[-1,1]"
    QRadioButton* Twist_rbt2 = nullptr; // "(-256,256)"
    QRadioButton* Twist_rbt3 = nullptr; // "no scaling"
    QListWidget* Twist_LB1 = nullptr;

protected:
    void ListClicked(QListWidget* list, int index) override;
};

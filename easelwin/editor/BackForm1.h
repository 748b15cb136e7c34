// The background-tile dialog "Background Tiles...": lists the JPEG pictures
// of the tiles folder as thumbnails, picks one or none, and on closing turns
// the pick into the grey tile that caps the painters' mask levels. Every
// tile file is read afresh at each opening; one that cannot be read is left
// out with a note.
#pragma once

#include "Backgroundtiles.h"
#include "Fileformats.h"

#include <QDialog>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class TEaselwinForm;

class TBackForm : public QDialog {
    Q_OBJECT
public:
    explicit TBackForm(TEaselwinForm& form, QWidget* parent = nullptr);

    void FormActivate();
    void MView1ImageSelect(int index);
    void Clear_btnClick();
    void OK_btnClick();
    void FormClose();
    bool TilesOn() const;

    QListWidget* MView1 = nullptr;
    QLabel* View1 = nullptr;
    QLabel* Width_lab = nullptr;
    QLabel* Height_lab = nullptr;
    QLabel* Index_lab = nullptr;
    QLabel* Notes_lab = nullptr;
    QPushButton* OK_btn = nullptr;
    QPushButton* Clear_btn = nullptr;
    int SelectedTile = -1;
    // The grey tile the painters read while tiles are on.
    std::vector<uint8_t> TileBitmap;
    // Reads the tile pictures, apart from the reader of the open picture.
    TPictureFiles EnIO1;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void ShowNone();
    void ShowTile(int index);
    void TilesOff();
    void EnableMaskTile(bool on);
    TEaselwinForm& form_;
    std::vector<TileCandidate> tiles_;
};

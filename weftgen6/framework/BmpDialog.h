// The image-open dialog: the file dialog with a preview of the selected
// picture and its width, height, colour depth and file size.
#pragma once

#include <QFileDialog>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;

class CBmpDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit CBmpDialog(QWidget* parent = nullptr);
    // The chosen file, or nullopt on cancel; remembers the folder and filter.
    static std::optional<std::string> GetOpenImage(QWidget* parent);

    // The text of the colour-depth line for `bits` per pixel.
    static QString ColoursText(int bits);
    // Where a w × h preview lands in an area of the given size.
    static QRect PreviewRect(const QSize& area, int w, int h);

private:
    void OnSelectionChanged(const QString& path);
    void ClearPreview();

    QLabel* m_preview;
    QLabel* m_lines[4];
    QCheckBox* m_show;
};

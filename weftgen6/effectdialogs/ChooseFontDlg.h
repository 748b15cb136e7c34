// The font dialog of the effects that draw letters (Flowers' unit offers it
// to Fallen Letters and Text): a face among the fonts the project installs
// and its style. The size is not chosen here: the effects set the height
// themselves. Window thread.
#pragma once

#include "GdiObjects.h"

#include <QDialog>
#include <QString>

#include <string>

class QComboBox;
class QLabel;
class QListWidget;

class CChooseFontDlg : public QDialog {
    Q_OBJECT
public:
    explicit CChooseFontDlg(const gdi::LOGFONT& font, QWidget* parent = nullptr);
    // The font as chosen: face, weight (400 or 700) and italic; the other
    // members as they came in.
    gdi::LOGFONT Font() const;

    QListWidget* Faces() const { return m_faces; }
    QComboBox* Style() const { return m_style; }

private:
    void ShowSample();

    gdi::LOGFONT m_font;
    QListWidget* m_faces;
    QComboBox* m_style;
    QLabel* m_sample;
};

// Text kept in a record one byte per character (code page 1252, the text
// layer's encoding) as a dialog shows it, and back: a character the code
// page lacks becomes '?'.
QString PhraseText(const char* phrase, size_t size);
std::string PhraseBytes(const QString& text);

// Runs the dialog modally on `font`; true, with the font changed, on OK.
bool ChooseFontDlg(gdi::LOGFONT& font, QWidget* parent = nullptr);

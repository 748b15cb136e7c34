/*
 * Shows one row of a fixed table of tips at a time and remembers the place between runs through
 * the application object. The constructor builds the widgets, takes the starting row and the check
 * box state from TheApp(), and calls ShowTip; OnNextTip moves on and calls it again. Only accept
 * writes anything back, so closing the dialog another way loses both the position and a changed
 * check box. Without an application object the dialog starts at row 0 and stores nothing.
 */
#include "TipDlg.h"

#include "Log.h"
#include "ZaprinApp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// The stored tip count is an index into this table, so moving rows changes which tip comes next.
// The size is fixed by kTipCount: a row too many does not compile, while a missing one is filled
// with a null text and bitmap 0 and shows as an empty tip. Texts are read as UTF-8.
const TipRow kTips[kTipCount] = {
    {"Once you have an image in Mutagram the F7 key is an easy way to experiment and see what Mutagram suggests", 237},
    {"There is a 60 second tutorial in the help file", 238},
    {"\"Every child is an artist. The problem is how to remain an artist once we grow up.\" - Pablo Picasso", 239},
    {"F11 gives you vignettes of various types ", 240},
    {"F7 key is an easy way to experiment and see what Mutagram suggests", 237},
    {"F8 keeps the effect and the mixing the same, and experiments with the settings of the effect", 246},
    {"F10 will copy and paste the current image to a new sequence. This is called Internal Copy and Paste", 247},
    {"Numeric keypad:  + zooms in  - zooms out ", 249},
    {"You can use Ctrl-W to return the image Window to its full normal size after a zoom in or out", 250},
    {"\"Creativity takes courage.\" - Henri Matisse", 239},
    {"Right clicking the mouse on an image is a quick way of accessing Mutagram commands", 240},
    {"\"I found I could say things with colour and shapes that I couldn't say any other way.\" - Georgia O'Keeffe",
     239},
    {"A paint program is a good companion: touch up a picture there, then paste it here with Ctrl+V", 252},
    {"Is you want to leave the center of your image unchanged use F11 (the \"v\" icon)", 251},
    {"A picture is worth a thousand words; a sequence of twenty is worth a thousand pictures.", 239},
    {"\"All the world's a stage.\" - William Shakespeare, As You Like It", 239},
    {"Practice makes perfect: try the same effect on many different pictures.", 239},
    {"Small pictures render fast: experiment on a small one, then use the settings on a large one.", 239},
    {"\"Colour is my day-long obsession, joy and torment.\" - Claude Monet", 239},
    {"Increasing the image quality (IQ icon in toolbar) gets rid of jagged edges and lines", 240},
    {"\"Art is not what you see, but what you make others see.\" - Edgar Degas", 239},
    {"\"Have no fear of perfection - you'll never reach it.\" - Salvador Dali", 239},
    {"\"Simplicity is the ultimate sophistication.\" - Leonardo da Vinci", 239},
    {"\"The painter has the universe in his mind and hands.\" - Leonardo da Vinci", 239},
    {"A screen recorder can turn a sequence of ideas into a short film of how a picture changed", 252},
    {"\"Inspiration exists, but it has to find you working.\" - Pablo Picasso", 252},
};

CTipDlg::CTipDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("A Mutagram Tip"));
    // The remainder brings a stored count beyond the table back into it: 30 becomes 30 % 26 = 4.
    m_tipIndex = TheApp() ? TheApp()->GetTipCount() % kTipCount : 0;
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("1303"));
    m_picture->setFixedSize(140, 52);
    m_picture->setAlignment(Qt::AlignCenter);
    m_text = new QLabel(tr("A useful tip here please"), this);
    m_text->setObjectName(QStringLiteral("1004"));
    m_text->setWordWrap(true);
    m_text->setMinimumSize(300, 70);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_showAtStart = new QCheckBox(tr("Show tips on startup"), this);
    m_showAtStart->setObjectName(QStringLiteral("1304"));
    auto* next = new QPushButton(tr("Next tip..."), this);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(next, &QPushButton::clicked, this, &CTipDlg::OnNextTip);
    connect(ok, &QPushButton::clicked, this, &CTipDlg::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(m_picture, 0, Qt::AlignTop);
    top->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_showAtStart);
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    m_showAtStart->setChecked(TheApp() && TheApp()->GetShowTips());
    // Needs both labels to exist, and replaces the placeholder text given to m_text above.
    ShowTip();
}

void CTipDlg::ShowTip()
{
    const TipRow& row = kTips[m_tipIndex];
    m_text->setText(QString::fromUtf8(row.text));
    if (row.bitmap != 0) {
        // The number becomes part of the resource name: 237 gives ":/pictures/tip237.png". A
        // picture that fails to load is logged and still set, so the label goes blank instead of
        // keeping the previous tip's picture.
        const QPixmap picture(QStringLiteral(":/pictures/tip%1.png").arg(row.bitmap));
        if (picture.isNull())
            TheLog().Log(0, "Could not load bitmap");
        m_picture->setPixmap(picture);
    } else {
        m_picture->clear();
    }
}

void CTipDlg::OnNextTip()
{
    m_tipIndex = (m_tipIndex + 1) % kTipCount;
    ShowTip();
}

void CTipDlg::accept()
{
    // Steps past the tip now on show, so the next run begins with a new one; after the last row,
    // 25, it stores 0.
    m_tipIndex = (m_tipIndex + 1) % kTipCount;
    if (TheApp()) {
        TheApp()->SetTipCount(m_tipIndex);
        TheApp()->SetShowTips(m_showAtStart->isChecked());
    }
    QDialog::accept();
}

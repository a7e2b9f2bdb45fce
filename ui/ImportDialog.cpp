// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ImportDialog.h"

#include "exchange/ImportFile.h"
#include "text/GroupedCount.h"
#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

namespace ui {

namespace {

// A scroll area that asks for the whole of its content, so that the dialog
// opens as large as its content where the screen has the room.
class WholeContent final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Asks for the page's own hint plus the frame on both sides, instead of the small default size
    // of a scroll area. Without a page it keeps the base class's hint.
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        return widget() ? widget()->sizeHint() + QSize(frame, frame) : QScrollArea::sizeHint();
    }
};

// Pairs an encoding with its name in the box.
struct EncodingName {
    exchange::FileEncoding encoding;
    const char16_t* name;
};
// The encodings the box always offers, in this order. Each item's data is the enum's int, which
// findData in ShowReading and the activated handler look up. UTF-16 is not here; ShowReading adds
// it when needed.
constexpr EncodingName kEncodings[] = {
    {exchange::FileEncoding::Utf8, u"UTF-8"},
    {exchange::FileEncoding::Windows1250, u"Windows-1250"},
    {exchange::FileEncoding::Iso8859_2, u"ISO 8859-2"},
};

} // namespace

// Builds the scrolling page of controls and the buttons under it, wires every choice to Refresh,
// fills the controls from items, and then sizes the dialog to its content.
ImportDialog::ImportDialog(QWidget* parent, exchange::ImportedItems items, const QString& fileName,
    const QString& course)
    : QDialog(parent)
    , FItems(std::move(items))
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("Importovat do kurzu %1").arg(course));
    setAccessibleName(windowTitle());
    auto* outer = new QVBoxLayout(this);
    Content = new WholeContent(this);
    Content->setObjectName(QStringLiteral("Content"));
    // The page is resized with the area, so it fills the area's width and scrolls only when it is
    // taller.
    Content->setWidgetResizable(true);
    Content->setFrameShape(QFrame::NoFrame);
    // Tab skips the scroll area and reaches the controls inside it.
    Content->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(Content);
    auto* page = new QWidget(Content);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* file = new QLabel(QStringLiteral("Soubor: %1").arg(QFileInfo(fileName).fileName()), page);
    layout->addWidget(file);
    auto* reading = new QFormLayout;
    EncodingBox = new QComboBox(page);
    EncodingBox->setObjectName(QStringLiteral("EncodingBox"));
    EncodingBox->setAccessibleName(QStringLiteral("Kódování souboru"));
    for (const EncodingName& encoding : kEncodings)
        EncodingBox->addItem(QString::fromUtf16(encoding.name), static_cast<int>(encoding.encoding));
    auto* encodingLabel = new QLabel(QStringLiteral("&Kódování:"), page);
    encodingLabel->setBuddy(EncodingBox);
    reading->addRow(encodingLabel, EncodingBox);
    layout->addLayout(reading);
    LanguageLabel = new QLabel(page);
    LanguageLabel->setObjectName(QStringLiteral("LanguageLabel"));
    LanguageLabel->setWordWrap(true);
    layout->addWidget(LanguageLabel);

    // Starts with no rows and two columns; Refresh fills in at most kPreviewRows rows.
    Preview = new QTableWidget(0, 2, page);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setAccessibleName(QStringLiteral("Prvních %1 položek, jak budou uloženy").arg(kPreviewRows));
    Preview->setHorizontalHeaderLabels({QStringLiteral("Anglicky"), QStringLiteral("Česky")});
    Preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the choices; the arrows move within the table.
    Preview->setTabKeyNavigation(false);
    Preview->setMinimumSize(520, 300);
    layout->addWidget(Preview);

    auto* options = new QFormLayout;
    SwapBox = new QCheckBox(QStringLiteral("&Prohodit angličtinu a češtinu"), page);
    SwapBox->setObjectName(QStringLiteral("SwapBox"));
    // The swap and header boxes start as the items suggest. The header box can be changed only for
    // a table file.
    SwapBox->setChecked(FItems.SuggestSwap());
    options->addRow(SwapBox);
    HeaderBox = new QCheckBox(QStringLiteral("První řádek je zá&hlaví"), page);
    HeaderBox->setObjectName(QStringLiteral("HeaderBox"));
    HeaderBox->setChecked(FItems.SuggestHeader());
    HeaderBox->setEnabled(FItems.IsTable());
    options->addRow(HeaderBox);

    auto* kinds = new QHBoxLayout;
    WordsButton = new QRadioButton(QStringLiteral("&Slovíčka"), page);
    WordsButton->setObjectName(QStringLiteral("WordsButton"));
    WordsButton->setChecked(true);
    PhrasesButton = new QRadioButton(QStringLiteral("&Fráze"), page);
    PhrasesButton->setObjectName(QStringLiteral("PhrasesButton"));
    kinds->addWidget(WordsButton);
    kinds->addWidget(PhrasesButton);
    kinds->addStretch();
    auto* kindLabel = new QLabel(QStringLiteral("Uložit jako"), page);
    options->addRow(kindLabel, kinds);

    LessonSize = new QSpinBox(page);
    LessonSize->setObjectName(QStringLiteral("LessonSize"));
    // Between 1 and 100000 items per lesson, 50 to start with. The box can be changed only when
    // the items are split into lessons by size.
    LessonSize->setRange(1, 100000);
    LessonSize->setValue(50);
    LessonSize->setEnabled(FItems.SizedLessons());
    LessonSize->setAccessibleName(QStringLiteral("Položek v lekci"));
    options->addRow(QStringLiteral("Položek v &lekci"), LessonSize);
    layout->addLayout(options);

    Summary = new QLabel(page);
    Summary->setObjectName(QStringLiteral("Summary"));
    layout->addWidget(Summary);

    LeftOutLabel = new QLabel(page);
    LeftOutLabel->setWordWrap(true);
    layout->addWidget(LeftOutLabel);
    LeftOutList = new QListWidget(page);
    LeftOutList->setObjectName(QStringLiteral("LeftOutList"));
    LeftOutList->setAccessibleName(QStringLiteral("Položky, které nelze v lekci uložit"));
    // Capped at 140 pixels, so a long list scrolls within itself rather than lengthening the page.
    LeftOutList->setMaximumHeight(140);
    LeftOutLabel->setBuddy(LeftOutList);
    layout->addWidget(LeftOutList);
    LeaveOutBox = new QCheckBox(QStringLiteral("&Vynechat je a importovat ostatní"), page);
    LeaveOutBox->setObjectName(QStringLiteral("LeaveOutBox"));
    layout->addWidget(LeaveOutBox);
    layout->addStretch();
    Content->setWidget(page);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ImportButton = new QPushButton(QStringLiteral("&Importovat"), this);
    ImportButton->setObjectName(QStringLiteral("ImportButton"));
    ImportButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Zrušit"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(ImportButton);
    buttons->addWidget(CancelButton);
    outer->addLayout(buttons);

    // Reading order, whatever order the layouts made the controls in.
    QWidget* const order[] = {EncodingBox, Preview, SwapBox, HeaderBox, WordsButton, PhrasesButton, LessonSize,
        LeftOutList, LeaveOutBox, ImportButton, CancelButton};
    // Chains each control to the next one: 11 controls give 10 setTabOrder calls.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // activated fires only for a choice the user makes, not for setCurrentIndex in ShowReading, so
    // showing new items never emits. Choosing the encoding already in use emits nothing. The
    // dialog does not read the file again itself; new items come in through SetItems.
    connect(EncodingBox, &QComboBox::activated, this, [this](int index) {
        const auto encoding = static_cast<exchange::FileEncoding>(EncodingBox->itemData(index).toInt());
        if (encoding != FItems.Encoding())
            emit encodingChosen(encoding);
    });
    // Each box changes what Refresh computes. The kind buttons are not connected because Choice,
    // and so the preview and the counts, do not depend on the kind.
    for (QCheckBox* box : {SwapBox, HeaderBox, LeaveOutBox})
        connect(box, &QCheckBox::toggled, this, &ImportDialog::Refresh);
    connect(LessonSize, &QSpinBox::valueChanged, this, &ImportDialog::Refresh);
    connect(ImportButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // A control reached by Tab or its Alt key is scrolled into sight.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && Content->widget()->isAncestorOf(now))
            Content->ensureWidgetVisible(now);
    });
    ShowReading();
    Refresh();
    EncodingBox->setFocus();

    // As large as the content asks, but within the free area of the screen
    // its parent is on (less the parent's frame, which this one will have
    // too); QDialog places it over the parent, within that area.
    const QWidget* over = parent ? parent->window() : this;
    // Room is the screen's available size less the parent's frame decorations (its frame geometry
    // minus its client size).
    const QSize room = over->screen()->availableGeometry().size() - (over->frameGeometry().size() - over->size());
    QSize size = sizeHint();
    // When the content is taller than the room, a vertical scroll bar will take width from it, so
    // the width grows by the bar's extent to keep the content from being squeezed.
    if (size.height() > room.height()) // the content scrolls, beside its bar
        size.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Each dimension is cut to the room separately.
    resize(size.boundedTo(room));
}

void ImportDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event); // placed over the parent
    widgets::MoveOnScreen(this);
}

// Replaces the items, for example after the file was read again in another encoding, and shows
// them with the current choices.
void ImportDialog::SetItems(exchange::ImportedItems items)
{
    FItems = std::move(items);
    ShowReading();
    Refresh();
}

// While reading, the page is disabled and Refresh also disables Import, because it checks
// FReading. When reading ends, focus goes back to the encoding box, since a disabled page loses
// focus.
void ImportDialog::SetReading(bool reading)
{
    FReading = reading;
    Content->setEnabled(!reading);
    Refresh();
    if (!reading)
        EncodingBox->setFocus();
}

void ImportDialog::ShowReading()
{
    // findData gives -1 for an encoding that the box does not offer.
    int index = EncodingBox->findData(static_cast<int>(FItems.Encoding()));
    // UTF-16 is added only once: on later calls findData finds it. Any other missing encoding
    // leaves index at -1, and the box then shows no choice.
    if (index < 0 && FItems.Encoding() == exchange::FileEncoding::Utf16) {
        // Only as the file's mark says; never offered for a file without one.
        EncodingBox->addItem(QStringLiteral("UTF-16"), static_cast<int>(exchange::FileEncoding::Utf16));
        index = EncodingBox->count() - 1;
    }
    EncodingBox->setCurrentIndex(index);
    LanguageLabel->setText(FItems.LanguageNote());
    // The label is hidden when there is no note, so it takes no room.
    LanguageLabel->setVisible(!FItems.LanguageNote().isEmpty());
}

// Collects swap, header and lesson size. The kind of lesson is separate, in Kind.
exchange::ImportChoice ImportDialog::Choice() const
{
    exchange::ImportChoice choice;
    choice.swap = SwapBox->isChecked();
    choice.header = HeaderBox->isChecked();
    choice.lessonSize = LessonSize->value();
    return choice;
}

storage::LessonKind ImportDialog::Kind() const
{
    return PhrasesButton->isChecked() ? storage::LessonKind::Phrases : storage::LessonKind::Words;
}

// Recomputes the preview, the summary, the list of items left out and Import's state from the
// current choices.
void ImportDialog::Refresh()
{
    const exchange::ImportChoice choice = Choice();
    const auto rows = FItems.Preview(choice, kPreviewRows);
    // setRowCount drops any rows beyond the new count. setItem takes ownership of each new item
    // and deletes the one it replaces.
    Preview->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        Preview->setItem(row, 0, new QTableWidgetItem(rows[static_cast<std::size_t>(row)].first));
        Preview->setItem(row, 1, new QTableWidgetItem(rows[static_cast<std::size_t>(row)].second));
    }

    const std::size_t count = FItems.ItemCount(choice);
    // The number of lessons is the size of the lesson list that these choices would make.
    const std::size_t lessons = FItems.Lessons(choice).size();
    Summary->setText(QStringLiteral("Položek k importu: %1, lekcí: %2.")
                         .arg(text::GroupedCount(count), text::GroupedCount(lessons)));

    // The count can be larger than the list that LeftOut returns. For example, with 250 items left
    // out and 100 listed, a last line reads "… a dalších 150".
    const std::size_t leftOut = FItems.LeftOutCount(choice);
    LeftOutList->clear();
    // Each entry gives the record number (a row for a table, an item otherwise), both texts and
    // the reason.
    for (const exchange::LeftOutItem& item : FItems.LeftOut(choice))
        LeftOutList->addItem(QStringLiteral("%1: %2 – %3: %4")
                                 .arg(FItems.IsTable() ? QStringLiteral("řádek %1").arg(item.record)
                                                       : QStringLiteral("položka %1").arg(item.record),
                                     item.english, item.czech, item.reason));
    if (leftOut > static_cast<std::size_t>(LeftOutList->count()))
        LeftOutList->addItem(QStringLiteral("… a dalších %1").arg(text::GroupedCount(leftOut - LeftOutList->count())));
    // The label's Alt key moves focus to the list, its buddy.
    LeftOutLabel->setText(leftOut == 0
            ? QString()
            : QStringLiteral("&Tyto položky nelze v lekci uložit (%1):").arg(text::GroupedCount(leftOut)));
    LeftOutLabel->setVisible(leftOut > 0);
    LeftOutList->setVisible(leftOut > 0);
    LeaveOutBox->setVisible(leftOut > 0);
    // Import is enabled only when nothing is being read, at least one item would be imported, and
    // either nothing is left out or the user agreed to leave those items out. For example, 40
    // items with 3 left out need LeaveOutBox checked.
    ImportButton->setEnabled(!FReading && count > 0 && (leftOut == 0 || LeaveOutBox->isChecked()));
}

} // namespace ui

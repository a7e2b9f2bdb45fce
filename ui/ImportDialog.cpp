// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ImportDialog.h"

#include "exchange/ImportFile.h"
#include "text/GroupedCount.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui {

ImportDialog::ImportDialog(QWidget* parent, exchange::ImportedItems items, const QString& fileName,
    const QString& course)
    : QDialog(parent)
    , FItems(std::move(items))
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("Importovat do kurzu %1").arg(course));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);

    auto* file = new QLabel(QStringLiteral("Soubor: %1").arg(QFileInfo(fileName).fileName()), this);
    layout->addWidget(file);

    Preview = new QTableWidget(0, 2, this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setAccessibleName(QStringLiteral("Prvních %1 položek, jak budou uloženy").arg(kPreviewRows));
    Preview->setHorizontalHeaderLabels({QStringLiteral("Anglicky"), QStringLiteral("Česky")});
    Preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->setMinimumSize(520, 300);
    layout->addWidget(Preview);

    auto* options = new QFormLayout;
    SwapBox = new QCheckBox(QStringLiteral("Prohodit angličtinu a češtinu"), this);
    SwapBox->setObjectName(QStringLiteral("SwapBox"));
    SwapBox->setChecked(FItems.SuggestSwap());
    options->addRow(SwapBox);
    HeaderBox = new QCheckBox(QStringLiteral("První řádek je záhlaví"), this);
    HeaderBox->setObjectName(QStringLiteral("HeaderBox"));
    HeaderBox->setChecked(FItems.SuggestHeader());
    HeaderBox->setEnabled(FItems.IsTable());
    options->addRow(HeaderBox);

    auto* kinds = new QHBoxLayout;
    WordsButton = new QRadioButton(QStringLiteral("Slovíčka"), this);
    WordsButton->setObjectName(QStringLiteral("WordsButton"));
    WordsButton->setChecked(true);
    PhrasesButton = new QRadioButton(QStringLiteral("Fráze"), this);
    PhrasesButton->setObjectName(QStringLiteral("PhrasesButton"));
    kinds->addWidget(WordsButton);
    kinds->addWidget(PhrasesButton);
    kinds->addStretch();
    auto* kindLabel = new QLabel(QStringLiteral("Uložit jako"), this);
    options->addRow(kindLabel, kinds);

    LessonSize = new QSpinBox(this);
    LessonSize->setObjectName(QStringLiteral("LessonSize"));
    LessonSize->setRange(1, 100000);
    LessonSize->setValue(50);
    LessonSize->setEnabled(FItems.SizedLessons());
    LessonSize->setAccessibleName(QStringLiteral("Položek v lekci"));
    options->addRow(QStringLiteral("Položek v lekci"), LessonSize);
    layout->addLayout(options);

    Summary = new QLabel(this);
    Summary->setObjectName(QStringLiteral("Summary"));
    layout->addWidget(Summary);

    LeftOutLabel = new QLabel(this);
    LeftOutLabel->setWordWrap(true);
    layout->addWidget(LeftOutLabel);
    LeftOutList = new QListWidget(this);
    LeftOutList->setObjectName(QStringLiteral("LeftOutList"));
    LeftOutList->setAccessibleName(QStringLiteral("Položky, které nelze v lekci uložit"));
    LeftOutList->setMaximumHeight(140);
    layout->addWidget(LeftOutList);
    LeaveOutBox = new QCheckBox(QStringLiteral("Vynechat je a importovat ostatní"), this);
    LeaveOutBox->setObjectName(QStringLiteral("LeaveOutBox"));
    layout->addWidget(LeaveOutBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ImportButton = new QPushButton(QStringLiteral("Importovat"), this);
    ImportButton->setObjectName(QStringLiteral("ImportButton"));
    ImportButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Zrušit"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(ImportButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    for (QCheckBox* box : {SwapBox, HeaderBox, LeaveOutBox})
        connect(box, &QCheckBox::toggled, this, &ImportDialog::Refresh);
    connect(LessonSize, &QSpinBox::valueChanged, this, &ImportDialog::Refresh);
    connect(ImportButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Refresh();
}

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

void ImportDialog::Refresh()
{
    const exchange::ImportChoice choice = Choice();
    const auto rows = FItems.Preview(choice, kPreviewRows);
    Preview->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        Preview->setItem(row, 0, new QTableWidgetItem(rows[static_cast<std::size_t>(row)].first));
        Preview->setItem(row, 1, new QTableWidgetItem(rows[static_cast<std::size_t>(row)].second));
    }

    const std::size_t count = FItems.ItemCount(choice);
    const std::size_t lessons = FItems.Lessons(choice).size();
    Summary->setText(QStringLiteral("Položek k importu: %1, lekcí: %2.")
                         .arg(text::GroupedCount(count), text::GroupedCount(lessons)));

    const std::size_t leftOut = FItems.LeftOutCount(choice);
    LeftOutList->clear();
    for (const exchange::LeftOutItem& item : FItems.LeftOut(choice))
        LeftOutList->addItem(QStringLiteral("%1: %2 – %3: %4")
                                 .arg(FItems.IsTable() ? QStringLiteral("řádek %1").arg(item.record)
                                                       : QStringLiteral("položka %1").arg(item.record),
                                     item.english, item.czech, item.reason));
    if (leftOut > static_cast<std::size_t>(LeftOutList->count()))
        LeftOutList->addItem(QStringLiteral("… a dalších %1").arg(text::GroupedCount(leftOut - LeftOutList->count())));
    LeftOutLabel->setText(leftOut == 0
            ? QString()
            : QStringLiteral("Tyto položky nelze v lekci uložit (%1):").arg(text::GroupedCount(leftOut)));
    LeftOutLabel->setVisible(leftOut > 0);
    LeftOutList->setVisible(leftOut > 0);
    LeaveOutBox->setVisible(leftOut > 0);
    ImportButton->setEnabled(count > 0 && (leftOut == 0 || LeaveOutBox->isChecked()));
}

} // namespace ui

#include "app/form1.h"

#include "app/accessible_roles.h"
#include "app/announcer.h"
#include "app/controls.h"
#include "app/find_bar.h"
#include "app/help_texts.h"
#include "app/load_progress.h"
#include "app/rack_accessible.h"
#include "app/result_order_menu.h"
#include "app/screen_fit.h"
#include "app/seams.h"
#include "build_settings.h"
#include "game/letters.h"
#include "game/random.h"
#include "game/tile_pool.h"
#include "words/word_list_loader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <system_error>
#include <utility>

namespace lexitile {
namespace {

// Design of the window, in pixels at 120 pixels per inch.
constexpr int DesignDpi = 120;
constexpr int DesignClientWidth = 1148;
constexpr int DesignClientHeight = 756;
constexpr int DesignLinkHeight = 23;
constexpr int DesignPanelHeight = DesignClientHeight - DesignLinkHeight;
// Memo1's place in the panel's design; when the panel grows, Memo1 keeps the distances from
// these edges to the panel's right and bottom edges.
constexpr int Memo1Left = 10, Memo1Top = 32, Memo1Right = 329, Memo1Bottom = 706;

// The tiles of the game, one character each, built once at start-up.
std::array<char, TileSetSize> TileSet{};

// Colours are stored as numbers with red in the low byte, then green, then blue.
QColor colourFromNumber(int number) {
    return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

QFont arial(qreal points, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// A control whose background the design fixes gets a fixed dark text too, so that a dark
// desktop theme, which lightens the text, cannot leave it unreadable.
void setFixedColours(QWidget* widget, QPalette::ColorRole backgroundRole, const QColor& background,
                     QPalette::ColorRole textRole, const QColor& text) {
    QPalette palette = widget->palette();
    palette.setColor(backgroundRole, background);
    palette.setColor(textRole, text);
    widget->setPalette(palette);
}

constexpr int HelpColour = 16446663;        // (199, 244, 250)
constexpr int GeneralColour = 12385525;     // (245, 252, 188)
constexpr int PanelColour = 4431301;        // (197, 157, 67)
const QColor LinkBackground(240, 240, 240); // the classic button face

// What a screen reader says for a rack cell: the tile and its value, or an empty slot.
QString describeRackCell(const QString& cellText, GridCell /*cell*/) {
    const QChar c = cellText.isEmpty() ? QChar() : cellText.at(0);
    if (c == QLatin1Char(' '))
        return QStringLiteral("blank, 0 points");
    if (!IsTileChar(c))
        return QStringLiteral("empty");
    const int value = LetterValue(c);
    return QStringLiteral("%1, %2 %3")
        .arg(c)
        .arg(value)
        .arg(value == 1 ? QStringLiteral("point") : QStringLiteral("points"));
}

// The pool is face down: a cell tells only where it stands and whether a tile is still
// there.
QString describePoolCell(const QString& cellText, GridCell cell) {
    return QStringLiteral("Row %1, column %2, %3")
        .arg(cell.row + 1)
        .arg(cell.col + 1)
        .arg(!cellText.isEmpty() && IsTileChar(cellText.at(0)) ? QStringLiteral("tile")
                                                               : QStringLiteral("taken"));
}

} // namespace

TForm1::TForm1(const QString& wordListPath, QWidget* parent) : QMainWindow(parent) {
    m_wordListPath = wordListPath;
    startLoadingWordList();
    fitToScreen(QGuiApplication::primaryScreen());
    buildControls();
    applyHelpTexts();
    nameControls();
    connectHandlers();
    orderTabs();
    m_findBar = new FindBar(Memo2);
    m_resultOrder = new ResultOrderMenu(Memo2);
    FormCreate();
}

void TForm1::startLoadingWordList() {
    // The list is read and its index mapped or built while the controls are made, which
    // takes about as long; FormCreate waits for it. The load touches no widget: it only
    // tells how far it has come, which FormCreate shows.
    const auto load = [this] {
        WordIndexOptions options;
        options.progress = [this](double done) { m_loadDone.store(done); };
        options.keepLater = true;
        return LoadWordIndex(m_wordListPath, options);
    };
    try {
        m_pendingLoad = std::async(std::launch::async, load);
    } catch (const std::system_error&) {
        m_pendingLoad = std::async(std::launch::deferred, load); // no thread to be had
    }
}

WordIndexLoad TForm1::finishLoadingWordList() {
    LoadProgressWindow progress(m_wordListPath);
    const ProgressReport show = progress.report();
    while (m_pendingLoad.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout)
        show(m_loadDone.load());
    WordIndexLoad load = m_pendingLoad.get();
    // A new index is written to the cache folder while the window shows; the window
    // waits for the write only as it closes.
    const std::function<void()> keep = std::exchange(load.keep, [] {});
    try {
        m_keeping = std::async(std::launch::async, keep);
    } catch (const std::system_error&) {
        keep(); // no thread to be had
    }
    return load;
}

TForm1::~TForm1() {
    // The controls are taken down after this part of the window, and the rack box reports a
    // key still held when it loses the focus on the way: none of it may reach a handler.
    if (MyLetters != nullptr)
        MyLetters->disconnect(this);
}

int TForm1::scaled(int designPixels) const {
    return qRound(designPixels * m_scale);
}

qreal TForm1::fontPoints(int designPoints) const {
    if (m_fit >= 1.0)
        return designPoints;
    // Measured once a size: the rack grid asks again at every paint.
    if (const auto known = m_fontPoints.find(designPoints); known != m_fontPoints.end())
        return known->second;
    // Text does not shrink in proportion with its point size: glyphs and lines snap to
    // whole pixels. The size taken is the largest whose lines are no taller and no wider
    // than the design's shrunk by the same factor, so the help texts keep their line
    // breaks and fit their boxes.
    const QString sample = QStringLiteral("Here's a Lexitile \"helper\" program to search");
    const QFontMetricsF design(arial(designPoints));
    const qreal height = design.lineSpacing() * m_fit;
    const qreal width = design.horizontalAdvance(sample) * m_fit;
    qreal points = designPoints * m_fit;
    for (; points > 1; points -= 0.125) {
        const QFontMetricsF shrunk(arial(points));
        if (shrunk.lineSpacing() <= height && shrunk.horizontalAdvance(sample) <= width)
            break;
    }
    m_fontPoints.emplace(designPoints, points);
    return points;
}

void TForm1::fitToScreen(const QScreen* screen) {
    if (!screen)
        return;
    const qreal dpi = screen->logicalDotsPerInch();
    const qreal density = dpi / DesignDpi;
    m_frameAllowance = (QSizeF(FrameAllowanceAt96Dpi) * (dpi / 96)).toSize();
    // Where the design at this density does not fit, the whole layout shrinks, fonts with
    // it, just enough for the window and its frame to lie inside the screen's free area.
    const QSize design = (QSizeF(DesignClientWidth, DesignClientHeight) * density).toSize();
    m_fit = FitFactor(design, m_frameAllowance, screen->availableSize());
    m_scale = density * m_fit;
}

QString TForm1::linkCaption() {
    return QStringLiteral(LEXITILE_LINK_CAPTION);
}

QUrl TForm1::linkUrl() {
    const QString configured = QStringLiteral(LEXITILE_LINK_URL);
    if (!configured.isEmpty())
        return QUrl(configured);
    return QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                               QStringLiteral("/guide.html"));
}

void TForm1::buildControls() {
    setWindowTitle(QStringLiteral("Lexitile Search V2.0"));
    setFont(arial(fontPoints(12)));

    auto* client = new QWidget(this);
    setCentralWidget(client);
    client->installEventFilter(this);

    auto place = [this](QWidget* widget, int x, int y, int w, int h) {
        widget->setGeometry(scaled(x), scaled(y), scaled(w), scaled(h));
    };
    auto memo = [this](QWidget* parentWidget, int points, int colour) {
        auto* box = new TMemo(parentWidget);
        box->setFont(arial(fontPoints(points)));
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->document()->setDocumentMargin(2);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        if (colour)
            setFixedColours(box, QPalette::Base, colourFromNumber(colour), QPalette::Text,
                            Qt::black);
        return box;
    };

    Panel1 = new QWidget(client);
    Panel1->setAutoFillBackground(true);
    // The panel's black text reaches every label, group title and radio button on it.
    setFixedColours(Panel1, QPalette::Window, colourFromNumber(PanelColour), QPalette::WindowText,
                    Qt::black);
    Panel1->installEventFilter(this);

    auto* link = new TLinkLabel(client);
    StaticText1 = link;
    ExposeAsLink(StaticText1); // before anything asks for its accessible interface
    QFont linkFont = arial(fontPoints(10), true);
    linkFont.setUnderline(true);
    StaticText1->setFont(linkFont);
    StaticText1->setAlignment(Qt::AlignCenter);
    // Blue on the button face the design was drawn on, whatever the theme's window colour.
    StaticText1->setAutoFillBackground(true);
    setFixedColours(StaticText1, QPalette::Window, LinkBackground, QPalette::WindowText, Qt::blue);
    StaticText1->setText(linkCaption());

    // Column 1: the general help, the one control that stretches with the window.
    Memo1 = memo(Panel1, 10, GeneralColour);
    place(Memo1, Memo1Left, Memo1Top, Memo1Right - Memo1Left, Memo1Bottom - Memo1Top);

    // Column 4: the search button and the result list.
    SearchBtn = new QPushButton(QStringLiteral("Search for words"), Panel1);
    SearchBtn->setFont(arial(fontPoints(10), true));
    place(SearchBtn, 976, 64, 153, 33);
    auto* results = memo(Panel1, 10, 0);
    Memo2 = results;
    results->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    place(Memo2, 976, 104, 153, 345);

    // Column 2: the player controls.
    GroupBox1 = new QGroupBox(QStringLiteral("Player Controls"), Panel1);
    GroupBox1->setFont(arial(fontPoints(12)));
    place(GroupBox1, 344, 120, 273, 601);
    auto radio = [&](const QString& caption, int tag, int y) {
        auto* button = new QRadioButton(caption, GroupBox1);
        button->setProperty("Tag", tag);
        place(button, 16, y, 240, 28);
        return button;
    };
    RadioButton5 = radio(QStringLiteral("Select next player"), -1, 30);
    RadioButton5->setChecked(true);
    Player1Btn = radio(QStringLiteral("Player 1"), 0, 58);
    Player2btn = radio(QStringLiteral("Player 2"), 1, 86);
    Player3Btn = radio(QStringLiteral("Player 3"), 2, 114);
    Player4Btn = radio(QStringLiteral("Player 4"), 3, 142);
    Label1 = new QLabel(QStringLiteral("Label1"), GroupBox1);
    place(Label1, 16, 172, 240, 28);

    Memo5 = memo(GroupBox1, 10, HelpColour);
    place(Memo5, 8, 204, 257, 296);

    InstallRackAccessible(); // before the box's interface is first asked for
    auto* rack = new TRackEdit(GroupBox1);
    MyLetters = rack;
    QFont rackFont(QStringLiteral("Courier New"));
    rackFont.setStyleHint(QFont::Monospace);
    rackFont.setPointSizeF(fontPoints(14));
    rackFont.setBold(true);
    MyLetters->setFont(rackFont);
    MyLetters->setText(QStringLiteral("......."));
    place(MyLetters, 48, 508, 177, 35);

    MyGrid = new TStringGrid(7, 1, GroupBox1);
    MyGrid->setCellSize(scaled(36), scaled(36));
    MyGrid->move(scaled(137) - MyGrid->width() / 2, scaled(551));

    WaitBox = new QGroupBox(QStringLiteral("Please wait"), GroupBox1);
    place(WaitBox, 8, 24, 257, 146);
    WaitBox->setAutoFillBackground(true);
    WaitBox->hide();
    ProgressBar1 = new QProgressBar(WaitBox);
    ProgressBar1->setRange(0, 10);
    ProgressBar1->setValue(10);
    ProgressBar1->setTextVisible(false);
    place(ProgressBar1, 16, 70, 225, 24);

    // Column 3: the search keys with their help, the tile pool and the reset button.
    GroupBox2 = new QGroupBox(QStringLiteral("Intersecting letter choices"), Panel1);
    GroupBox2->setFont(arial(fontPoints(12)));
    place(GroupBox2, 640, 32, 313, 417);
    Memo4 = memo(GroupBox2, 10, HelpColour);
    place(Memo4, 4, 28, 305, 236);
    auto* keys = memo(GroupBox2, 12, 0);
    Memo3 = keys;
    keys->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    keys->setPlainText(QStringLiteral("2F3\n0T7\n000"));
    place(Memo3, 16, 272, 89, 137);

    TileGrid = new TStringGrid(10, 10, Panel1);
    TileGrid->setCellSize(scaled(20), scaled(20));
    TileGrid->move(scaled(640), scaled(464));
    TileGrid->setKeyboardCells(true);

    ResetBtn = new QPushButton(QStringLiteral("Reset the board"), Panel1);
    place(ResetBtn, 640, 686, 214, 35);

    Memo6 = memo(Panel1, 10, HelpColour);
    place(Memo6, 872, 464, 257, 242);

    // The player count, its four items side by side.
    NbrPlayersGrp = new TRadioSetBox(QStringLiteral("Number of players"), Panel1);
    place(NbrPlayersGrp, 344, 32, 273, 73);
    NbrPlayersItems = new QButtonGroup(NbrPlayersGrp);
    NbrPlayersItems->setExclusive(true);
    for (int item = 0; item < 4; ++item) {
        auto* choice = new QRadioButton(QString::number(item + 1), NbrPlayersGrp);
        place(choice, 12 + item * 64, 32, 60, 28);
        NbrPlayersItems->addButton(choice, item);
    }

    Announcer = new TAnnouncer(this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    // A coarse timer may tick up to a twentieth early or late; the clock reads the time
    // anyway, but ticks close to the whole seconds keep its steps even.
    Timer1->setTimerType(Qt::PreciseTimer);

    results->setPlainText(QStringLiteral("Search results \ndisplay here."));

    // Controls created later are drawn over earlier ones; Memo1 grows beneath the others.
    Memo1->lower();

    const QSize designSize(scaled(DesignClientWidth), scaled(DesignClientHeight));
    resize(designSize);
    setMinimumSize(designSize.boundedTo(screen() ? screen()->availableSize() : designSize));
    if (screen())
        move(PlaceOnArea(designSize, m_frameAllowance, screen()->availableGeometry()));
}

void TForm1::nameControls() {
    struct Naming {
        QWidget* control;
        const char* name;
        const char* description;
    };
    const Naming namings[] = {
        {StaticText1, "", "Opens the user guide"}, // named by its caption
        {Panel1, "Lexitile Search", ""},
        {Memo1, "General help", ""},
        {SearchBtn, "Search for words", "Lists the words the rack can form for each search key"},
        {Memo2, "Search results",
         "Click a word, or move to its line and press Enter, to take its tiles off the rack"},
        {GroupBox1, "Player Controls", ""},
        {Label1, "Turn clock", "Time left in this turn"},
        {Player1Btn, "Player 1", ""},
        {Player2btn, "Player 2", ""},
        {Player3Btn, "Player 3", ""},
        {Player4Btn, "Player 4", ""},
        {RadioButton5, "Select next player", "Hides the rack and hands the turn on"},
        {MyLetters, "Rack",
         "Your tiles: letters, a space for a blank, a dot for an empty slot. "
         "Double-click or press Ctrl+D to draw tiles up to seven; Ctrl+T tells the time left"},
        {Memo5, "Player help", ""},
        {MyGrid, "Rack tiles", "Your tiles with their values"},
        {WaitBox, "Please wait", "The turn is being handed on"},
        {ProgressBar1, "Hand-over progress", ""},
        {GroupBox2, "Intersecting letter choices", ""},
        {Memo3, "Search keys", "One key per line, such as 2F3, or 000 for an opening word"},
        {Memo4, "Search key help", ""},
        {TileGrid, "Tile pool",
         "Face-down tiles: click one, or move to it with the arrow keys and press Space, to "
         "take it into the rack"},
        {ResetBtn, "Reset the board", "Deals a fresh pool and empties every rack"},
        {Memo6, "Results help", ""},
        {NbrPlayersGrp, "Number of players", ""},
    };
    for (const Naming& naming : namings) {
        naming.control->setAccessibleName(QString::fromUtf8(naming.name));
        naming.control->setAccessibleDescription(QString::fromUtf8(naming.description));
    }
    for (QAbstractButton* item : NbrPlayersItems->buttons())
        item->setAccessibleName(item->text() + (item->text() == QLatin1String("1")
                                                    ? QStringLiteral(" player")
                                                    : QStringLiteral(" players")));
    MyGrid->setCellDescriber(describeRackCell);
    TileGrid->setCellDescriber(describePoolCell);
}

void TForm1::applyHelpTexts() {
    Memo1->setPlainText(MemoText(GeneralHelpLines()));
    Memo5->setPlainText(MemoText(PlayerHelpLines()));
    Memo4->setPlainText(MemoText(SearchKeyHelpLines()));
    Memo6->setPlainText(MemoText(ResultsHelpLines()));
}

void TForm1::connectHandlers() {
    connect(static_cast<TLinkLabel*>(StaticText1), &TLinkLabel::clicked, this,
            &TForm1::StaticText1Click);
    connect(SearchBtn, &QPushButton::clicked, this, &TForm1::SearchBtnClick);
    // Return on a word line plays it as a click on that line does.
    auto* results = static_cast<TMemo*>(Memo2);
    results->setReturnActivates(true);
    connect(results, &TMemo::clicked, this, &TForm1::Memo2Click);
    connect(results, &TMemo::activated, this, &TForm1::Memo2Click);
    static_cast<TMemo*>(Memo3)->setKeyPressFilter(
        [this](QChar typed) { return Memo3KeyPress(typed); });
    connect(ResetBtn, &QPushButton::clicked, this, &TForm1::ResetBtnClick);

    auto* rack = static_cast<TRackEdit*>(MyLetters);
    connect(rack, &TRackEdit::keyReleased, this, &TForm1::MyLettersKeyUp);
    connect(rack, &TRackEdit::edited, this, &TForm1::MyLettersChange);
    connect(rack, &TRackEdit::doubleClicked, this, &TForm1::MyLettersDblClick);

    MyGrid->setDrawCellHandler([this](QPainter& canvas, int col, int row, const QRect& rect) {
        MyGridDrawCell(canvas, col, row, rect);
    });
    TileGrid->setDrawCellHandler([this](QPainter& canvas, int col, int row, const QRect& rect) {
        TileGridDrawCell(canvas, col, row, rect);
    });
    connect(TileGrid, &TStringGrid::mouseReleased, this, &TForm1::TileGridMouseUp);
    connect(TileGrid, &TStringGrid::cellActivated, this, &TForm1::TileGridCellActivated);

    // A radio button checked by the program runs its handler at once, as a click would.
    for (QRadioButton* button : {Player1Btn, Player2btn, Player3Btn, Player4Btn, RadioButton5}) {
        connect(button, &QRadioButton::toggled, this, [this, button](bool checked) {
            if (checked)
                RadioButtonClick(button);
        });
    }
    connect(NbrPlayersItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            NbrPlayersGrpClick();
    });
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connectSpokenKeys();
}

void TForm1::orderTabs() {
    // Reading order: column by column, each from the top down. Of a set of radio buttons
    // Tab reaches the checked one, and the arrow keys move among them.
    const QList<QAbstractButton*> countItems = NbrPlayersItems->buttons();
    QList<QWidget*> order{Memo1};
    for (QAbstractButton* item : countItems)
        order.append(item);
    order << RadioButton5 << Player1Btn << Player2btn << Player3Btn << Player4Btn << Memo5
          << MyLetters << Memo4 << Memo3 << TileGrid << ResetBtn << SearchBtn << Memo2 << Memo6
          << StaticText1;
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    for (QAbstractButton* radio : countItems + playerRadios()) {
        radio->installEventFilter(this);
        connect(radio, &QAbstractButton::toggled, this,
                [this, radio] { updateRadioTabStop(radio); });
    }
    updateRadioTabStop(countItems.constFirst());
    updateRadioTabStop(RadioButton5);
}

QList<QAbstractButton*> TForm1::playerRadios() const {
    return {RadioButton5, Player1Btn, Player2btn, Player3Btn, Player4Btn};
}

QList<QAbstractButton*> TForm1::radioSetOf(QObject* button) const {
    const QList<QAbstractButton*> countItems = NbrPlayersItems->buttons();
    if (countItems.contains(button))
        return countItems;
    const QList<QAbstractButton*> players = playerRadios();
    return players.contains(button) ? players : QList<QAbstractButton*>{};
}

QAbstractButton* TForm1::checkedRadioBeside(QObject* button) const {
    for (QAbstractButton* radio : radioSetOf(button))
        if (radio->isChecked())
            return radio;
    return nullptr;
}

void TForm1::updateRadioTabStop(QObject* button) {
    // Tab enters a set of radio buttons at its checked button, wherever that stands: the
    // others take the focus by click and arrow keys only. The focus is never moved on after
    // it came, for a screen reader names the control the focus came to first.
    const QList<QAbstractButton*> set = radioSetOf(button);
    QAbstractButton* stop = checkedRadioBeside(button);
    if (!stop || !stop->isEnabled()) {
        const auto enabled = std::find_if(set.begin(), set.end(),
                                          [](const QAbstractButton* b) { return b->isEnabled(); });
        stop = enabled == set.end() ? nullptr : *enabled;
    }
    for (QAbstractButton* radio : set)
        radio->setFocusPolicy(radio == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TForm1::moveAmongRadios(QObject* button, int key) {
    const QList<QAbstractButton*> set = radioSetOf(button);
    const int step = key == Qt::Key_Up || key == Qt::Key_Left      ? -1
                     : key == Qt::Key_Down || key == Qt::Key_Right ? 1
                                                                   : 0;
    if (set.isEmpty() || step == 0)
        return false;
    for (qsizetype i = set.indexOf(button) + step; i >= 0 && i < set.size(); i += step) {
        if (set[i]->isEnabled()) {
            set[i]->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    return true;
}

void TForm1::layoutClient(QSize clientSize) {
    const int linkHeight = scaled(DesignLinkHeight);
    Panel1->setGeometry(0, 0, clientSize.width(), qMax(0, clientSize.height() - linkHeight));
    StaticText1->setGeometry(0, clientSize.height() - linkHeight, clientSize.width(), linkHeight);
}

void TForm1::layoutPanel() {
    // Memo1 is anchored to all four sides of the panel: it keeps its distances to them.
    const int right = Panel1->width() - scaled(DesignClientWidth - Memo1Right);
    const int bottom = Panel1->height() - scaled(DesignPanelHeight - Memo1Bottom);
    const int left = scaled(Memo1Left);
    const int top = scaled(Memo1Top);
    Memo1->setGeometry(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys move the focus among radio buttons without checking them: checking a
    // player's button shows that player's rack, and checking a count resets the board, so
    // only Space (or a click) checks one.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (moveAmongRadios(watched, key->key()))
                return true;
        }
    }
    if (event->type() == QEvent::EnabledChange && !radioSetOf(watched).isEmpty())
        updateRadioTabStop(watched);
    if (event->type() == QEvent::Resize) {
        if (watched == centralWidget())
            layoutClient(centralWidget()->size());
        else if (watched == Panel1)
            layoutPanel();
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !m_activatedOnce && !m_startupAborted) {
        m_activatedOnce = true;
        FormActivate();
        // Under a window manager that frames the window as it maps it (seen with metacity,
        // no compositor), the top rows of the window stayed black until it was first moved:
        // that part's first paint never reached the screen. A move by one pixel and back,
        // once the window is up, has it painted whole.
        QTimer::singleShot(0, this, [this] {
            const QPoint placed = pos();
            move(placed + QPoint(1, 0));
            move(placed);
        });
    }
    return handled;
}

void TForm1::FormCreate() {
    SeedProgramRandom(seams().randomSeed());

    WordIndexLoad load = finishLoadingWordList();
    if (!load.ok)
        seams().showMessage(this, load.errorText, BoxIcon::Error);
    // A list that could not be read leaves the game playable with an empty list: every
    // search then finds nothing.
    WordList = std::move(load.index);
    FoundWords.clear();

    const TileSetBuild build = BuildTileSet();
    TileSet = build.tiles;
    TileTotal = build.total;
    if (TileTotal != TileSetSize) {
        seams().showMessage(this, QString::fromLatin1(TileCountErrorMessage), BoxIcon::None);
        m_startupAborted = true;
        return;
    }

    ResetBtnClick();
    TilesLeft = TileTotal;
    PlayerBtns = {Player1Btn, Player2btn, Player3Btn, Player4Btn};
    NbrPlayers = 2;
    NbrPlayersItems->button(1)->setChecked(true); // runs NbrPlayersGrpClick at once
    ResetBoard();
    StopClock();
}

void TForm1::FormActivate() {
    PrevPlayer = -1;
    CurPlayer = -1;
    Player1Btn->setChecked(true); // runs RadioButtonClick for player 1 at once
}

void TForm1::StaticText1Click() {
    seams().openUrl(linkUrl());
}

void TForm1::ResetBoard() {
    for (int player = 0; player < NbrPlayers && player < 4; ++player)
        PlayerTiles[static_cast<std::size_t>(player)].fill(QLatin1Char('.'));
    CurPlayer = 0;
    PrevPlayer = -1;
    MyLetters->setText(QStringLiteral("......."));
    for (int col = 0; col < 7; ++col)
        MyGrid->setCell(col, 0, QStringLiteral("."));

    showPool(DealPool(TileSet));
    TilesLeft = TileSetSize;
}

void TForm1::ResetBtnClick() {
    ResetBoard();
    Memo2->clear();
    checkFirstPlayerAfterReset();
}

} // namespace lexitile

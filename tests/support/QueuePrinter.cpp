#include "QueuePrinter.h"

namespace {
// Where Qt's CUPS engine keeps its dialog's job options.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
} // namespace

class TQueuePrinter::Engine : public QPrintEngine, public QPaintEngine
{
public:
    Engine(const QString &queue, const QMarginsF &unprintable) : m_unprintable(unprintable)
    {
        m_values[PPK_PrinterName] = queue;
        m_values[PPK_Resolution] = 1200;
        m_values[PPK_CopyCount] = 1;
        m_values[PPK_CollateCopies] = true;
        m_values[PPK_Duplex] = int(QPrinter::DuplexNone);
        m_values[PPK_ColorMode] = int(QPrinter::Color);
        m_values[PPK_PageOrder] = int(QPrinter::FirstPageFirst);
        m_values[PPK_FontEmbedding] = true;
        m_layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, unprintable, QPageLayout::Point,
                               unprintable);
    }

    // QPrintEngine
    void setProperty(PrintEnginePropertyKey key, const QVariant &value) override
    {
        switch (int(key)) {
        case PPK_QPageSize:
            setPageSize(value.value<QPageSize>());
            break;
        case PPK_PageSize:
            setPageSize(QPageSize(QPageSize::PageSizeId(value.toInt())));
            break;
        case PPK_Orientation:
            m_layout.setOrientation(QPageLayout::Orientation(value.toInt()));
            break;
        case PPK_FullPage:
            m_layout.setMode(value.toBool() ? QPageLayout::FullPageMode : QPageLayout::StandardMode);
            break;
        case PPK_QPageLayout:
            if (const QPageLayout layout = value.value<QPageLayout>(); layout.isValid())
                m_layout = layout;
            break;
        case PPK_NumberOfCopies:
            m_values[PPK_CopyCount] = value;
            break;
        default:
            m_values[int(key)] = value;
            break;
        }
    }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        switch (int(key)) {
        case PPK_QPageLayout:
            return QVariant::fromValue(m_layout);
        case PPK_QPageSize:
            return QVariant::fromValue(m_layout.pageSize());
        case PPK_PageSize:
            return int(m_layout.pageSize().id());
        case PPK_Orientation:
            return int(m_layout.orientation());
        case PPK_FullPage:
            return m_layout.mode() == QPageLayout::FullPageMode;
        case PPK_PaperRect:
            return m_layout.fullRectPixels(resolution());
        case PPK_PageRect:
            return m_layout.paintRectPixels(resolution());
        case PPK_SupportsMultipleCopies:
            return true;
        case PPK_NumberOfCopies:
            return 1; // CUPS makes the copies
        case PPK_OutputFileName:
            return m_values.value(int(key), QString());
        default:
            return m_values.value(int(key));
        }
    }
    bool newPage() override { return false; }
    bool abort() override { return false; }
    int metric(QPaintDevice::PaintDeviceMetric metric) const override
    {
        const QRect paint = m_layout.paintRectPixels(resolution());
        switch (metric) {
        case QPaintDevice::PdmWidth:
            return paint.width();
        case QPaintDevice::PdmHeight:
            return paint.height();
        case QPaintDevice::PdmWidthMM:
            return qRound(m_layout.paintRect(QPageLayout::Millimeter).width());
        case QPaintDevice::PdmHeightMM:
            return qRound(m_layout.paintRect(QPageLayout::Millimeter).height());
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return resolution();
        case QPaintDevice::PdmNumColors:
            return INT_MAX;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
    QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }

    // QPaintEngine: nothing is painted here.
    bool begin(QPaintDevice *) override { return false; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    int resolution() const { return m_values.value(PPK_Resolution).toInt(); }
    void setPageSize(const QPageSize &size)
    {
        // The printer's margins go with every paper it takes.
        if (size.isValid())
            m_layout.setPageSize(size, m_unprintable);
    }

    QMarginsF m_unprintable;
    QPageLayout m_layout;
    QHash<int, QVariant> m_values;
};

TQueuePrinter::TQueuePrinter(const QString &queue, const QMarginsF &unprintable)
    : QPrinter(QPrinter::HighResolution), m_engine(std::make_unique<Engine>(queue, unprintable))
{
    setEngines(m_engine.get(), m_engine.get());
}

TQueuePrinter::~TQueuePrinter() = default;

void TQueuePrinter::setCupsOptions(const QStringList &options)
{
    printEngine()->setProperty(CupsOptionsKey, options);
}

QStringList TQueuePrinter::cupsOptions() const
{
    return printEngine()->property(CupsOptionsKey).toStringList();
}

// ThumbnailScaler on WIC: JPEG decoder, Fant scaler, 24-bit BGR converter,
// JPEG encoder with its ImageQuality option.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <wincodec.h>

#include "sys/thumbnail_scaler.h"
#include "sys/win32/handles.h"

namespace korv {
namespace {

using win32::Com;

// COM for the calling thread, for as long as the scaler works.
class ComScope {
public:
    // S_OK and S_FALSE both count as success and both need a matching CoUninitialize.
    // RPC_E_CHANGED_MODE leaves COM usable but must not be uninitialized.
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    // RPC_E_CHANGED_MODE: the thread already has COM, in another apartment.
    bool ok() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};

// Images larger than this are not thumbnails; refusing them bounds memory.
constexpr UINT64 kMaxPixels = 16ull * 1024 * 1024;

// Pipeline: a memory stream feeds the decoder, the first frame goes to the Fant scaler, then to a
// 24-bit BGR converter, then to a JPEG encoder writing to an HGLOBAL stream, which is finally
// copied into `out`. Any failing step returns false, and the Com owners release everything on
// return.
bool scale(const uint8_t* data, size_t size, int maxWidth, int maxHeight, int quality,
           std::vector<uint8_t>& out) {
    Com<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IWICImagingFactory),
                                reinterpret_cast<void**>(factory.put()))))
        return false;
    Com<IWICStream> input;
    // The stream reads `data` in place, without copying. The DWORD cast relies on the caller's
    // bound of 0x7FFFFFFF.
    if (FAILED(factory->CreateStream(input.put())) ||
        FAILED(input->InitializeFromMemory(const_cast<BYTE*>(data), static_cast<DWORD>(size))))
        return false;
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromStream(input.get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, decoder.put())))
        return false;
    Com<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, frame.put()))) return false;
    UINT w = 0, h = 0;
    // The 64-bit product cannot wrap. For example, 4096x4096 is exactly the limit and passes,
    // while 4097x4096 is refused.
    if (FAILED(frame->GetSize(&w, &h)) || w == 0 || h == 0 ||
        static_cast<UINT64>(w) * h > kMaxPixels)
        return false;
    UINT tw = w, th = h;
    // Images that already fit both bounds keep their size; they are only ever shrunk, never
    // enlarged.
    if (w > static_cast<UINT>(maxWidth) || h > static_cast<UINT>(maxHeight)) {
        // Compares w/h with maxWidth/maxHeight by cross-multiplying in 64 bits. For example,
        // 4000x3000 into 160x160: 640000 > 480000, so tw = 160 and th = 3000*160/4000 = 120.
        if (static_cast<UINT64>(w) * maxHeight > static_cast<UINT64>(h) * maxWidth) {
            tw = maxWidth;
            th = static_cast<UINT>(static_cast<UINT64>(h) * maxWidth / w);
        } else {
            th = maxHeight;
            tw = static_cast<UINT>(static_cast<UINT64>(w) * maxHeight / h);
        }
        // Integer division can reach 0 for thin images: 10000x1 into 160x160 gives th = 0, which
        // is raised to 1 here.
        if (tw == 0) tw = 1;
        if (th == 0) th = 1;
    }
    Com<IWICBitmapScaler> scaler;
    if (FAILED(factory->CreateBitmapScaler(scaler.put())) ||
        FAILED(scaler->Initialize(frame.get(), tw, th, WICBitmapInterpolationModeFant)))
        return false;
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(scaler.get(), GUID_WICPixelFormat24bppBGR,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;

    Com<IStream> sink;
    // With a null HGLOBAL and TRUE, the stream allocates its own growing memory and frees it when
    // released.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, sink.put()))) return false;
    Com<IWICBitmapEncoder> encoder;
    if (FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.put())) ||
        FAILED(encoder->Initialize(sink.get(), WICBitmapEncoderNoCache)))
        return false;
    Com<IWICBitmapFrameEncode> target;
    Com<IPropertyBag2> options;
    // `options` may come back null, in which case the quality is not written.
    if (FAILED(encoder->CreateNewFrame(target.put(), options.put()))) return false;
    PROPBAG2 option = {};
    option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    // Quality is clamped to 1..100 and scaled to 0.01..1.0; for example, 85 becomes 0.85 and 150
    // becomes 1.0.
    value.fltVal = static_cast<float>(quality < 1 ? 1 : quality > 100 ? 100 : quality) / 100.0f;
    // The result of Write is not checked, so the encoder's own quality applies if it fails.
    if (options) options->Write(1, &option, &value);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // The calls run in the encoder's required order: Initialize with the options, set size and
    // format, write the pixels, commit the frame, then commit the encoder. Only after that is the
    // stream complete.
    if (FAILED(target->Initialize(options.get())) || FAILED(target->SetSize(tw, th)) ||
        FAILED(target->SetPixelFormat(&format)) ||
        FAILED(target->WriteSource(converter.get(), nullptr)) || FAILED(target->Commit()) ||
        FAILED(encoder->Commit()))
        return false;

    STATSTG stat = {};
    // The encoded size must be non-zero and at most 64 MiB, which also keeps the ULONG read length
    // below in range.
    if (FAILED(sink->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0 ||
        stat.cbSize.QuadPart > 64 * 1024 * 1024)
        return false;
    LARGE_INTEGER zero = {};
    // Writing leaves the stream positioned at its end, so it is rewound before reading.
    if (FAILED(sink->Seek(zero, STREAM_SEEK_SET, nullptr))) return false;
    out.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG got = 0;
    // A short read counts as failure.
    return SUCCEEDED(sink->Read(out.data(), static_cast<ULONG>(out.size()), &got)) &&
           got == out.size();
}

class WicThumbnailScaler final : public ThumbnailScaler {
public:
    bool shrinkJpeg(const uint8_t* data, size_t size, int maxWidth, int maxHeight, int quality,
                    std::vector<uint8_t>& out) override {
        // Rejects null or empty input, sizes above 0x7FFFFFFF, and non-positive bounds, which
        // scale's casts would otherwise turn into huge UINT values.
        if (!data || size == 0 || size > 0x7FFFFFFF || maxWidth <= 0 || maxHeight <= 0)
            return false;
        // `com` is declared before scale is called, so every interface scale creates is released
        // before CoUninitialize runs.
        ComScope com;
        if (!com.ok()) return false;
        std::vector<uint8_t> result;
        if (!scale(data, size, maxWidth, maxHeight, quality, result)) return false;
        // `out` is replaced only on success; on failure the caller's vector is left untouched.
        out = std::move(result);
        return true;
    }
};

}  // namespace

std::unique_ptr<ThumbnailScaler> NewPlatformThumbnailScaler() {
    return std::make_unique<WicThumbnailScaler>();
}

}  // namespace korv

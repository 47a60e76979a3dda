// Blits through XPutImage, or through a shared-memory segment once the server has attached one.
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <vector>

#include "os/x11/CPX11.h"
#include "os/x11/CPX11Paint.h"

namespace {
bool sharedMemoryAllowed = true;

struct Shared {
    bool tried = false;  // the extension was checked on this connection
    bool usable = false; // an attach succeeded
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    int width = 0;
    int height = 0;
};
Shared shared;

int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int nativeByteOrder() {
    const std::uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1 ? LSBFirst : MSBFirst;
}

bool standardMasks(const Visual* v) {
    return v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 && v->blue_mask == 0x0000FF;
}

// The pixel words of the visual for one row of 0xAARRGGBB (alpha dropped).
void convertRow(const Visual* v, const std::uint32_t* in, std::uint32_t* out, int width) {
    if (standardMasks(v)) {
        std::memcpy(out, in, static_cast<std::size_t>(width) * 4);
        return;
    }
    const int rs = shiftOf(v->red_mask);
    const int gs = shiftOf(v->green_mask);
    const int bs = shiftOf(v->blue_mask);
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = in[x];
        out[x] = static_cast<std::uint32_t>(((static_cast<unsigned long>((p >> 16) & 0xFF) << rs) & v->red_mask) |
                                            ((static_cast<unsigned long>((p >> 8) & 0xFF) << gs) & v->green_mask) |
                                            ((static_cast<unsigned long>(p & 0xFF) << bs) & v->blue_mask));
    }
}

void releaseShared(Display* display) {
    if (!shared.image)
        return;
    XShmDetach(display, &shared.info);
    XSync(display, False);
    shared.image->data = nullptr; // the segment's memory is not Xlib's to free
    XDestroyImage(shared.image);
    shmdt(shared.info.shmaddr);
    shared.image = nullptr;
    shared.width = 0;
    shared.height = 0;
}

// A segment of at least width x height, attached by the server; false when none can be had.
bool sharedImage(CPX11Connection& c, int width, int height) {
    if (!shared.tried) {
        shared.tried = true;
        shared.usable = XShmQueryExtension(c.display) == True;
    }
    if (!shared.usable)
        return false;
    if (shared.image && shared.width >= width && shared.height >= height)
        return true;
    releaseShared(c.display);
    // The image keeps a pointer to its segment record: the record must outlive it.
    XShmSegmentInfo& info = shared.info;
    info = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(c.display, c.visual, static_cast<unsigned>(c.depth), ZPixmap, nullptr, &info,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image)
        return shared.usable = false;
    info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (info.shmid < 0) {
        XDestroyImage(image);
        return shared.usable = false;
    }
    info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    if (info.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(info.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return shared.usable = false;
    }
    image->data = info.shmaddr;
    info.readOnly = False;
    bool attached = false;
    {
        // A remote server (or one that refuses the segment) fails the attach.
        CPX11ErrorTrap trap;
        attached = XShmAttach(c.display, &info) && !trap.failed();
    }
    // The segment goes away with its last user.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (!attached) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(info.shmaddr);
        return shared.usable = false;
    }
    shared.image = image;
    shared.width = width;
    shared.height = height;
    return true;
}

class X11Paint : public CPOSPaintBackend {
public:
    void blit(CPWindowHandle window, const CPOSPixels& p) override {
        CPX11Connection* c = cposX11();
        if (!c || !c->windows.count(static_cast<Window>(window)) || !p.pixels || p.width <= 0 || p.height <= 0 ||
            p.width > 32767 || p.height > 32767)
            return;
        CPX11ErrorTrap trap;
        const Window w = static_cast<Window>(window);
        GC gc = XCreateGC(c->display, w, 0, nullptr);
        if (sharedMemoryAllowed && sharedImage(*c, p.width, p.height)) {
            XImage* image = shared.image;
            for (int y = 0; y < p.height; ++y)
                convertRow(c->visual, p.pixels + static_cast<std::size_t>(y) * p.stride,
                           reinterpret_cast<std::uint32_t*>(image->data + static_cast<std::size_t>(y) * image->bytes_per_line),
                           p.width);
            XShmPutImage(c->display, w, gc, image, 0, 0, 0, 0, static_cast<unsigned>(p.width),
                         static_cast<unsigned>(p.height), False);
            // The trap's sync waits until the server has read the segment before it is reused.
        } else {
            // The buffer is used in place when it already is the visual's format.
            std::vector<std::uint32_t> converted;
            const std::uint32_t* data = p.pixels;
            int stride = p.stride;
            if (!standardMasks(c->visual)) {
                converted.resize(static_cast<std::size_t>(p.width) * p.height);
                for (int y = 0; y < p.height; ++y)
                    convertRow(c->visual, p.pixels + static_cast<std::size_t>(y) * p.stride,
                               converted.data() + static_cast<std::size_t>(y) * p.width, p.width);
                data = converted.data();
                stride = p.width;
            }
            XImage* image = XCreateImage(c->display, c->visual, static_cast<unsigned>(c->depth), ZPixmap, 0,
                                         const_cast<char*>(reinterpret_cast<const char*>(data)),
                                         static_cast<unsigned>(p.width), static_cast<unsigned>(p.height), 32, stride * 4);
            if (image) {
                // Our words are in this machine's order; Xlib swaps for the server when needed.
                image->byte_order = nativeByteOrder();
                XPutImage(c->display, w, gc, image, 0, 0, 0, 0, static_cast<unsigned>(p.width),
                          static_cast<unsigned>(p.height));
                image->data = nullptr; // borrowed: XDestroyImage must not free it
                XDestroyImage(image);
            }
        }
        XFreeGC(c->display, gc);
    }
};
} // namespace

CPOSPaintBackend* cposX11Paint() {
    static X11Paint paint;
    return &paint;
}

void cposX11PaintClose() {
    if (CPX11Connection* c = cposX11())
        releaseShared(c->display);
    shared = Shared();
}

void cposX11SetSharedMemory(bool allowed) {
    sharedMemoryAllowed = allowed;
}

bool cposX11UsingSharedMemory() {
    return shared.image != nullptr;
}

// The engine's objects behind HSURF, HPALETTE and HDEV: one table per process, handles distinct from
// kernel handles (CloseHandle never sees them).
#pragma once
#include <winddi.h>
#include <windows.h>

#include <memory>
#include <vector>

namespace winplat::gdi {

struct Surface {
  SURFOBJ so{};
  std::unique_ptr<uint8_t[]> owned;  // bits the engine allocated; caller memory is never freed
  FLONG hooks = 0;
  bool banding = false;
  int locks = 0;
};

struct Palette {
  ULONG mode = 0;
  std::vector<ULONG> colors;
  FLONG red = 0, green = 0, blue = 0;
};

// A PDEV as GDI knows it: the driver's record for the device handle.
struct Device {
  DHPDEV dhpdev = nullptr;
};

HSURF add_surface(std::shared_ptr<Surface> s);
std::shared_ptr<Surface> find_surface(HSURF h);
// The surface whose SURFOBJ this is (only engine SURFOBJs are accepted).
std::shared_ptr<Surface> surface_of(const SURFOBJ* so);
bool remove_surface(HSURF h);
std::vector<std::shared_ptr<Surface>> surfaces_of(HDEV hdev);
size_t surface_count();

HPALETTE add_palette(std::shared_ptr<Palette> p);
std::shared_ptr<Palette> find_palette(HPALETTE h);
bool remove_palette(HPALETTE h);
size_t palette_count();

HDEV add_device();
std::shared_ptr<Device> find_device(HDEV h);
void remove_device(HDEV h);

// A new value for SURFOBJ/CLIPOBJ iUniq.
ULONG next_uniq();

}  // namespace winplat::gdi

// The sheet's page list and what the property-sheet library is handed for each page.
#include "driver/common/module_info.h"
#include "driver/ui/option_items.h"
#include "driver/ui/page_procedures.h"
#include "driver/ui/ui_context.h"

namespace {

struct DocumentPage {
  UINT32 templateId;
  DLGPROC procedure;
};

// The document sheet's pages in tab order; the advanced page is model A's alone.
constexpr DocumentPage kDocumentPages[] = {
    {101, PaperPageProc},
    {102, GraphicsPageProc},
    {103, OptionsPageProc},
    {104, UtilityPageProc},
#if defined(ORBELL_MODEL_A)
    {105, AdvancedPageProc},
#endif
};

constexpr UINT32 kStandardTreeViewPage = DP_STD_TREEVIEWPAGE;
constexpr WORD kCallerVersion = 0x535;
// The page index is added to this, so page 0's header item gets id 100 and page 2's gets 102.
constexpr BYTE kFirstHeaderId = 100;
WCHAR kNoText[1] = {0};

// Appends to the context's page array and drops the page without a report once kMaxSheetPages is
// reached. Only the kind, procedure and template are written, so a slot's other fields keep what
// they held.
void AddDialogPage(UI_CONTEXT* c, UINT32 templateId, DLGPROC procedure) {
  if (c->pageCount >= kMaxSheetPages) return;
  SHEET_PAGE& page = c->pages[c->pageCount++];
  page.kind = kPageDialog;
  page.dialogProc = procedure;
  page.templateId = templateId;
}

// Starts from a zeroed structure, so each kind sets only its own fields. Kinds that are neither
// dialog nor tree view are filled here too, but FillRegistration then passes the page number
// instead of this structure.
void FillDialogPage(const SHEET_PAGE& page, DLGPAGE* out) {
  *out = DLGPAGE{};
  out->cbSize = sizeof(DLGPAGE);
  if (page.kind == kPageDialog) {
    out->DlgProc = page.dialogProc;
    out->DlgTemplateID = static_cast<WORD>(page.templateId);
  } else {
    out->pTabName = const_cast<LPWSTR>(page.tabName);
    out->DlgTemplateID = kStandardTreeViewPage;
  }
}

// The order of the tests decides the permission: the context grants it first, then a page that is
// not a dialog can grant it with bit 0 or take it away with bit 1. Bit 1 is applied last and wins,
// so permissionFlags 3 ends without the permission.
WORD SheetFlags(const UI_CONTEXT* c, const SHEET_PAGE& page) {
  WORD flags = page.kind == kPageDialog ? 0 : CPSUIF_ABOUT_CALLBACK;
  if (c->canEdit == 1) flags |= CPSUIF_UPDATE_PERMISSION;
  if (page.kind != kPageDialog) {
    if (page.permissionFlags & 0x1) flags |= CPSUIF_UPDATE_PERMISSION;
    if (page.permissionFlags & 0x2) flags &= static_cast<WORD>(~CPSUIF_UPDATE_PERMISSION);
  }
  return flags;
}

// The sheet structure keeps pointers to the registration's own dialogPage, to the context and to
// its item table. None of these may move or be freed while the library still uses the
// registration.
void FillRegistration(UI_CONTEXT* c, int index, int firstItem) {
  SHEET_PAGE& page = c->pages[index];
  PAGE_REGISTRATION& reg = c->registrations[index];
  FillDialogPage(page, &reg.dialogPage);
  bool own = page.kind == kPageDialog;
  COMPROPSHEETUI& s = reg.sheet;
  s = COMPROPSHEETUI{};
  s.cbSize = sizeof(COMPROPSHEETUI);
  s.Flags = SheetFlags(c, page);
  s.hInstCaller = GetDriverModule();
  s.pCallerName = own ? kNoText : page.callerName;
  s.UserData = reinterpret_cast<ULONG_PTR>(c);
  s.pHelpFile = c->helpFile;
  s.pfnCallBack = own ? nullptr : page.callback;
  s.pOptItem = c->tables.items + firstItem;
  // The page owns the items from firstItem to the current end of the table, so it must be
  // registered before the next page adds its own. With firstItem 4 and itemCount 9 it gets five
  // items, starting at index 4.
  s.cOptItem = static_cast<WORD>(c->tables.itemCount - firstItem);
  if (page.kind == kPageDialog || page.kind == kPageTreeView) {
    s.pDlgPage = &reg.dialogPage;
    s.cDlgPage = 1;
  } else {
    // The library's own standard page, named by its number.
    s.pDlgPage = reinterpret_cast<PDLGPAGE>(static_cast<ULONG_PTR>(page.kind));
    s.cDlgPage = 0;
  }
  s.IconID = own ? 0 : page.sheetIconId;
  s.pOptItemName = own ? kNoText : page.optItemName;
  s.CallerVersion = kCallerVersion;
  s.OptItemVersion = 0;
}

}  // namespace

void FillPageList(UI_CONTEXT* c) {
  c->pageCount = 0;
  if (c->sheetKind != kSheetPrinter)
    for (const DocumentPage& p : kDocumentPages) AddDialogPage(c, p.templateId, p.procedure);
  // The printer sheet still gets one page, with neither template nor procedure.
  if (c->pageCount == 0) AddDialogPage(c, 0, nullptr);
}

// Takes over the context: on a build error it is released here and nullptr comes back, so the
// caller must go on with the returned pointer only.
UI_CONTEXT* FinishUiContext(UI_CONTEXT* c) {
  for (int i = 0; i < c->pageCount; ++i) {
    // Read before the header item is added, so that the header falls inside this page's item
    // range.
    int first = c->tables.itemCount;
    c->tables.firstItemOfPage = first;
    if (c->pages[i].kind == kPageDialog && c->buildState == 0) AddHeaderItem(c, static_cast<BYTE>(kFirstHeaderId + i));
    // Catches an error left by an earlier build step as well as one from the AddHeaderItem call
    // just above.
    if (c->buildState != 0) {
      ShowBuildError(c);
      ReleaseUiContext(c);
      return nullptr;
    }
    FillRegistration(c, i, first);
  }
  c->buildState = kBuildDone;
  return c;
}

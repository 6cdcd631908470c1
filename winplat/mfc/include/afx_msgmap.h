// Static message maps: each class that handles messages declares DECLARE_MESSAGE_MAP() and lists its
// handlers between BEGIN_MESSAGE_MAP(class, base) and END_MESSAGE_MAP(); a message is looked up in the
// class's own map first, then in its bases' maps.
#pragma once
#include <windows.h>

#include <functional>

#ifndef WM_SETICON
#define WM_SETICON 0x0080
#endif
#ifndef ICON_SMALL
#define ICON_SMALL 0
#define ICON_BIG 1
#endif
#ifndef BN_CLICKED
#define BN_CLICKED 0
#endif
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CCmdTarget;

struct AFX_MSGMAP_ENTRY {
  UINT message;  // 0 ends the map
  UINT code;     // WM_COMMAND: the notification code
  UINT id;       // WM_COMMAND: the control or command id
  LRESULT (*call)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*base)();
  const AFX_MSGMAP_ENTRY* entries;
};

#define DECLARE_MESSAGE_MAP()                     \
 protected:                                       \
  static const AFX_MSGMAP* GetThisMessageMap();   \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }           \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                           \
    using ThisClass = theClass;                                                               \
    using TheBaseClass = baseClass;                                                           \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                           \
  {0, 0, 0, nullptr}                                                \
  }                                                                 \
  ;                                                                 \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                      \
  }

#define AFX_THIS(t) static_cast<ThisClass*>(t)

// LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(msg, fn)                                                                              \
  {static_cast<UINT>(msg), 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                      \
     return std::invoke(fn, AFX_THIS(t), w, l);                                                          \
   }},
// void fn()
#define ON_COMMAND(id, fn)                                                                             \
  {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {        \
     std::invoke(fn, AFX_THIS(t));                                                                     \
     return 0;                                                                                         \
   }},
#define ON_BN_CLICKED(id, fn) ON_COMMAND(id, fn)
// int OnCreate(LPCREATESTRUCT)
#define ON_WM_CREATE()                                                                           \
  {WM_CREATE, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {                             \
     return AFX_THIS(t)->OnCreate(reinterpret_cast<LPCREATESTRUCTW>(l));                         \
   }},
// void OnDestroy()
#define ON_WM_DESTROY()                                                                 \
  {WM_DESTROY, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                     \
     AFX_THIS(t)->OnDestroy();                                                          \
     return 0;                                                                          \
   }},
// void OnClose()
#define ON_WM_CLOSE()                                                                   \
  {WM_CLOSE, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {                       \
     AFX_THIS(t)->OnClose();                                                            \
     return 0;                                                                          \
   }},
// BOOL OnHelpInfo(void* info): TRUE answers the help request as handled.
#define ON_WM_HELPINFO()                                                                        \
  {WM_HELP, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM l) -> LRESULT {                              \
     return AFX_THIS(t)->OnHelpInfo(reinterpret_cast<void*>(l));                                \
   }},

// The button's accessible object: Windows' standard one for a push button, with the time
// left as its description, on the accessibility and COM libraries loaded when a screen
// reader first asks.
#include "ButtonAccessible.h"

#include <oleacc.h>
#include <windows.h>

#include <cwchar>
#include <string>

#include "ShutdownWindowWin32.h"
#include "Text.h"

namespace lumora {

namespace {

// The routines of the accessibility and COM libraries the button's accessible object
// needs. Lumora.exe imports none of these libraries: they are loaded when a screen reader
// first asks for the object, and from the system's folder, never from beside the program,
// where a downloads folder may hold any DLL of the same name.
struct Accessibility {
    decltype(&CreateStdAccessibleObject) createStandard = nullptr;
    decltype(&LresultFromObject) lresultFromObject = nullptr;
    decltype(&SysAllocString) allocString = nullptr;
};

template <typename Routine>
void loadRoutine(const wchar_t* library, const char* name, Routine& routine) {
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + std::wcslen(library) + 2 > MAX_PATH) {
        return;
    }
    path[length] = L'\\';
    lstrcpyW(path + length + 1, library);
    HMODULE module = LoadLibraryW(path);
    if (module != nullptr) {
        routine = reinterpret_cast<Routine>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
}

// Null where a library or routine is missing.
const Accessibility* accessibility() {
    static const Accessibility* loaded = []() -> const Accessibility* {
        static Accessibility a;
        decltype(&CoInitializeEx) initialize = nullptr;
        loadRoutine(L"ole32.dll", "CoInitializeEx", initialize);
        loadRoutine(L"oleacc.dll", "CreateStdAccessibleObject", a.createStandard);
        loadRoutine(L"oleacc.dll", "LresultFromObject", a.lresultFromObject);
        loadRoutine(L"oleaut32.dll", "SysAllocString", a.allocString);
        // The object is handed to the screen reader through COM, in the window's thread.
        if (initialize == nullptr || FAILED(initialize(nullptr, COINIT_APARTMENTTHREADED)) ||
            a.createStandard == nullptr || a.lresultFromObject == nullptr ||
            a.allocString == nullptr) {
            return nullptr;
        }
        return &a;
    }();
    return loaded;
}

// The button as Windows describes it, and in its description the time left while counting,
// made when a screen reader asks: nothing happens on a tick. It finds the window through
// the button each time, so that one a screen reader keeps after the window has gone only
// forwards.
class ButtonAccessible final : public IAccessible {
  public:
    ButtonAccessible(HWND button, IAccessible* standard) : button_(button), standard_(standard) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            standard_->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
        const auto* window = reinterpret_cast<const ShutdownWindowWin32*>(
            GetWindowLongPtrW(GetParent(button_), GWLP_USERDATA));
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF && window != nullptr &&
            window->handle() != nullptr) {
            const std::string timeLeft = window->timeLeft();
            if (!timeLeft.empty()) {
                *out = accessibility()->allocString(widen(timeLeft).c_str());
                return *out != nullptr ? S_OK : E_OUTOFMEMORY;
            }
        }
        return standard_->get_accDescription(child, out);
    }

#define LUMORA_FORWARD(method, parameters, arguments)      \
    HRESULT STDMETHODCALLTYPE method parameters override { \
        return standard_->method arguments;                \
    }
    LUMORA_FORWARD(GetTypeInfoCount, (UINT * n), (n))
    LUMORA_FORWARD(GetTypeInfo, (UINT i, LCID l, ITypeInfo** t), (i, l, t))
    LUMORA_FORWARD(GetIDsOfNames, (REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d),
                   (r, n, c, l, d))
    LUMORA_FORWARD(Invoke,
                   (DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                    UINT* a),
                   (d, r, l, f, p, v, e, a))
    LUMORA_FORWARD(get_accParent, (IDispatch * *p), (p))
    LUMORA_FORWARD(get_accChildCount, (LONG * n), (n))
    LUMORA_FORWARD(get_accChild, (VARIANT c, IDispatch** p), (c, p))
    LUMORA_FORWARD(get_accName, (VARIANT c, BSTR* s), (c, s))
    LUMORA_FORWARD(get_accValue, (VARIANT c, BSTR* s), (c, s))
    LUMORA_FORWARD(get_accRole, (VARIANT c, VARIANT* r), (c, r))
    LUMORA_FORWARD(get_accState, (VARIANT c, VARIANT* r), (c, r))
    LUMORA_FORWARD(get_accHelp, (VARIANT c, BSTR* s), (c, s))
    LUMORA_FORWARD(get_accHelpTopic, (BSTR * f, VARIANT c, LONG* t), (f, c, t))
    LUMORA_FORWARD(get_accKeyboardShortcut, (VARIANT c, BSTR* s), (c, s))
    LUMORA_FORWARD(get_accFocus, (VARIANT * c), (c))
    LUMORA_FORWARD(get_accSelection, (VARIANT * c), (c))
    LUMORA_FORWARD(get_accDefaultAction, (VARIANT c, BSTR* s), (c, s))
    LUMORA_FORWARD(accSelect, (LONG f, VARIANT c), (f, c))
    LUMORA_FORWARD(accLocation, (LONG * x, LONG* y, LONG* w, LONG* h, VARIANT c), (x, y, w, h, c))
    LUMORA_FORWARD(accNavigate, (LONG d, VARIANT c, VARIANT* e), (d, c, e))
    LUMORA_FORWARD(accHitTest, (LONG x, LONG y, VARIANT* c), (x, y, c))
    LUMORA_FORWARD(accDoDefaultAction, (VARIANT c), (c))
    LUMORA_FORWARD(put_accName, (VARIANT c, BSTR s), (c, s))
    LUMORA_FORWARD(put_accValue, (VARIANT c, BSTR s), (c, s))
#undef LUMORA_FORWARD

  private:
    ~ButtonAccessible() = default;

    HWND button_;
    IAccessible* standard_;
    LONG references_ = 1;
};

WNDPROC buttonProc = nullptr;  // the button class's own

// The button's own window procedure, with a screen reader's question for its accessible
// object answered by a ButtonAccessible. The other objects asked for (its frame, UI
// Automation's) are Windows' own.
LRESULT CALLBACK describedButtonProc(HWND button, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_GETOBJECT && static_cast<LONG>(static_cast<DWORD>(l)) == OBJID_CLIENT) {
        const Accessibility* a = accessibility();
        IAccessible* standard = nullptr;
        if (a != nullptr && SUCCEEDED(a->createStandard(button, OBJID_CLIENT, __uuidof(IAccessible),
                                                        reinterpret_cast<void**>(&standard)))) {
            auto* object = new ButtonAccessible(button, standard);
            const LRESULT answer = a->lresultFromObject(__uuidof(IAccessible), w, object);
            object->Release();
            return answer;
        }
    }
    return CallWindowProcW(buttonProc, button, message, w, l);
}

}  // namespace

void describeTimeLeft(HWND button) {
    buttonProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&describedButtonProc)));
}

}  // namespace lumora

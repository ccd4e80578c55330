#pragma once
// The setting objects. Every setting is one process-wide object that holds
// its key, its default and its current value; a setting the user changes in
// the main window also carries the data of its control (id, row, handle).
//
// Values are shared by the GUI, worker and SimClient threads: switches and
// numbers are atomics, texts sit behind a mutex of their own and are read and
// written as copies. Saving goes through parameters.xml (parameters_file.h).
#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

namespace vorn {

class Parameter {
public:
    explicit Parameter(std::string name_) : name(std::move(name_)) {}
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;
    virtual ~Parameter() = default;

    // The key in parameters.xml; for a button also its caption.
    const std::string name;
};

class BoolParameter : public Parameter {
public:
    BoolParameter(std::string name_, bool defaultValue_)
        : Parameter(std::move(name_)), defaultValue(defaultValue_), value(defaultValue_) {}

    const bool defaultValue;
    std::atomic<bool> value;

    // "{key}=true" or "{key}=false", unless the run is stopping.
    void log() const;
    // Sets or appends this setting's entry in parameters.xml and logs it.
    void save() const;
};

class IntParameter : public Parameter {
public:
    IntParameter(std::string name_, int32_t defaultValue_, int32_t minimum_, int32_t maximum_)
        : Parameter(std::move(name_)),
          defaultValue(defaultValue_),
          minimum(minimum_),
          maximum(maximum_),
          value(defaultValue_) {}

    const int32_t defaultValue;
    const int32_t minimum;
    const int32_t maximum;
    // A float edit box keeps single-precision bit patterns in all four fields.
    std::atomic<int32_t> value;

    // The number clamped into [minimum, maximum].
    int32_t clamp(int32_t number) const;
    // "{key}={value}", unless the run is stopping.
    void log() const;
    void save() const;
    // Finds this setting's entry: sets value from it (clamped) and returns true,
    // or sets the default and returns false. Logs the result when asked.
    bool readFromXml(const pugi::xml_document& document, bool logIt);
};

class StringParameter : public Parameter {
public:
    StringParameter(std::string name_, std::string defaultValue_)
        : Parameter(std::move(name_)), defaultValue(std::move(defaultValue_)), value_(defaultValue) {}

    const std::string defaultValue;

    std::string value() const;
    // Changes the value in memory only.
    void assign(std::string newValue);
    // Assigns and saves.
    void set(std::string newValue);
    // {key}="{value}", unless the run is stopping.
    void log() const;
    void save() const;

private:
    mutable std::mutex mutex_;
    std::string value_;
};

// What kind of control shows a setting; the main window creates and
// refreshes each kind in its own way.
enum class ControlKind : uint8_t { CheckBox, ComboBox, NumberEdit, TextEdit, Button };

// The second base of every setting with a control in the main window.
class OptionControl {
public:
    OptionControl(ControlKind kind_, uint16_t controlId_, int32_t row_)
        : kind(kind_), controlId(controlId_), row(row_) {}
    OptionControl(const OptionControl&) = delete;
    OptionControl& operator=(const OptionControl&) = delete;
    virtual ~OptionControl() = default;

    const ControlKind kind;
    // Child-window id of the control (the id WM_COMMAND reports).
    const uint16_t controlId;
    // y pixel of the control's row in the main window's client area.
    const int32_t row;
    // The control's window handle once created (an HWND); null before.
    std::atomic<void*> window{nullptr};
    // For a subclassed edit box: the window procedure it had before.
    std::atomic<intptr_t> previousWindowProc{0};

    // Shows the current value in the control through the refresh hook.
    // Never call it while holding the parameters.xml lock: the window may
    // answer through a cross-thread SendMessage.
    void refresh();
    // Enables or disables the control through the enable hook.
    void enable(bool enabled = true);
};

// Filled in by the main window: shows an option's current value in its
// control. Without a hook (tests, before the window exists) refresh does nothing.
using ControlRefreshHook = void (*)(OptionControl& control);
void gf_setControlRefreshHook(ControlRefreshHook hook);

// Filled in by the main window: enables or disables an option's control.
// Without a hook (tests, before the window exists) enable does nothing.
using ControlEnableHook = void (*)(OptionControl& control, bool enabled);
void gf_setControlEnableHook(ControlEnableHook hook);

class BoolOption : public BoolParameter, public OptionControl {
public:
    BoolOption(std::string name_, bool defaultValue_, uint16_t controlId_, int32_t row_)
        : BoolParameter(std::move(name_), defaultValue_), OptionControl(ControlKind::CheckBox, controlId_, row_) {}
};

class SelectOption : public IntParameter, public OptionControl {
public:
    // minimum and maximum are the first and last of the (ascending) choices.
    SelectOption(std::string name_, int32_t defaultValue_, std::span<const int32_t> choices_, uint16_t controlId_,
                 int32_t row_)
        : IntParameter(std::move(name_), defaultValue_, choices_.front(), choices_.back()),
          OptionControl(ControlKind::ComboBox, controlId_, row_),
          choices(choices_.begin(), choices_.end()) {}

    const std::vector<int32_t> choices;

    // Index of the current value among the choices; none when it is not one.
    std::optional<size_t> selectionIndex() const;
    // Refills the combo box and selects the current value (see refresh).
    void fillComboBox() { refresh(); }
};

// Default, minimum and maximum of a float edit box.
struct FloatLimits {
    float defaultValue;
    float minimum;
    float maximum;
};

class EditOption : public IntParameter, public OptionControl {
public:
    EditOption(std::string name_, int32_t defaultValue_, int32_t minimum_, int32_t maximum_, uint16_t controlId_,
               int32_t row_)
        : IntParameter(std::move(name_), defaultValue_, minimum_, maximum_),
          OptionControl(ControlKind::NumberEdit, controlId_, row_),
          isFloat(false) {}
    EditOption(std::string name_, FloatLimits limits, uint16_t controlId_, int32_t row_)
        : IntParameter(std::move(name_), std::bit_cast<int32_t>(limits.defaultValue),
                       std::bit_cast<int32_t>(limits.minimum), std::bit_cast<int32_t>(limits.maximum)),
          OptionControl(ControlKind::NumberEdit, controlId_, row_),
          isFloat(true) {}

    // True for a float edit box: the four fields hold float bit patterns.
    const bool isFloat;

    float floatValue() const { return std::bit_cast<float>(value.load()); }
    float floatDefault() const { return std::bit_cast<float>(defaultValue); }
    float floatMinimum() const { return std::bit_cast<float>(minimum); }
    float floatMaximum() const { return std::bit_cast<float>(maximum); }
    void setFloatValue(float number) { value.store(std::bit_cast<int32_t>(number)); }
};

class StringOption : public StringParameter, public OptionControl {
public:
    StringOption(std::string name_, uint16_t controlId_, int32_t row_)
        : StringParameter(std::move(name_), std::string()), OptionControl(ControlKind::TextEdit, controlId_, row_) {}

    // Writes the value into the edit box (see refresh).
    void updateControl() { refresh(); }
};

// A push button of the options area: no value, never stored; name is the caption.
class ButtonOption : public Parameter, public OptionControl {
public:
    ButtonOption(std::string caption, uint16_t controlId_, int32_t row_)
        : Parameter(std::move(caption)), OptionControl(ControlKind::Button, controlId_, row_) {}
};

}  // namespace vorn

// Value types for the controls of the two windows. A form model holds one of
// these per control; the Qt views mirror them into widgets and back.
#pragma once

#include <string>
#include <vector>

namespace corvale {

struct Control {
    bool Enabled = true;
    bool Visible = true;
};

struct TextBox : Control {
    std::string Text;
};

struct Label : Control {
    std::string Caption;
};

struct Button : Control {
    std::string Caption;
};

struct CheckBox : Control {
    std::string Caption;
    bool Value = false;
};

// Option buttons of one container are exclusive; SelectOption keeps that.
struct OptionButton : Control {
    std::string Caption;
    bool Value = false;
};

struct ProgressBar : Control {
    int Value = 0, Maximum = 0;
};

// Rows of texts under column captions, shown and copied, never edited.
struct Table : Control {
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows;
    std::vector<int> Selected;  // the rows the user selected, in the view's order
};

struct Frame : Control {
    std::string Caption;
    int Left = 0;  // twips, inside the window
};

// A list's Version counts its changes, so that a view looks at the entries
// only after one; whoever writes List itself calls Changed().
struct ListBox : Control {
    std::vector<std::string> List;
    int ListIndex = -1;  // -1: no entry selected
    unsigned Version = 0;

    void Changed() { ++Version; }
    void Clear() {
        List.clear();
        ListIndex = -1;
        Changed();
    }
    void AddItem(std::string item) {
        List.push_back(std::move(item));
        Changed();
    }
    int ListCount() const { return static_cast<int>(List.size()); }
    // The selected entry's text, or the empty text when none is selected.
    std::string Text() const { return ListIndex >= 0 && ListIndex < ListCount() ? List[ListIndex] : std::string(); }
};

// A combo box has a text of its own: choosing an entry copies it there, and
// an editable combo box also takes whatever the user or the program writes.
struct ComboBox : Control {
    std::vector<std::string> List;
    int ListIndex = -1;
    std::string Text;
    bool Editable = false;
    unsigned Version = 0;  // as a list's

    void Changed() { ++Version; }
    void Clear() {
        List.clear();
        ListIndex = -1;
        Text.clear();
        Changed();
    }
    void AddItem(std::string item) {
        List.push_back(std::move(item));
        Changed();
    }
    int ListCount() const { return static_cast<int>(List.size()); }
    void Select(int index) {
        ListIndex = index >= 0 && index < ListCount() ? index : -1;
        if (ListIndex >= 0)
            Text = List[ListIndex];
        else if (!Editable)
            Text.clear();
    }
};

inline void SelectOption(OptionButton& on, OptionButton& off) {
    on.Value = true;
    off.Value = false;
}

}  // namespace corvale

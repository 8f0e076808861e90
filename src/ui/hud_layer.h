// HudLayer: stands in for the HUD over the battle view until the HUD itself
// is built. It keeps the HUD's contract for the start-up and the view: the
// start prompt (start_requested, show_start_prompt, set_start_step), the
// information step (_show_bug_report_hint, information_closed), toasts
// (_add_toast, drawn inside the view's status strip while that is fresh,
// else at the lower left), _refresh, the menu pages and their row lists, and
// _shift_arena. It covers the window but takes the mouse only over its
// visible controls.
#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <deque>
#include <string>
#include <vector>

#include "ui/menu_row.h"

namespace qv::ui {

class HudLayer : public QWidget {
    Q_OBJECT

public:
    static constexpr int TOAST_NAME_SIZE = 14;
    static constexpr int TOAST_HINT_SIZE = 14;
    static constexpr double TOAST_LIFE = 5.05;

    // user_args: the run's user arguments (the prompt is never built with
    // "--screenshot"; the information step needs "--beta-hint").
    HudLayer(std::vector<std::string> user_args, bool starter_pending, QWidget* parent = nullptr);

    void show_start_prompt(bool show);
    void set_start_step(const std::string& step);
    const std::string& start_step() const { return step_; }
    QPushButton* start_prompt() const { return prompt_; }
    bool _show_bug_report_hint(bool exit_after);

    struct Toast {
        std::string name;
        std::string hint;
        double life = TOAST_LIFE;
        bool important = false;
    };
    // Names kept while notifications are off.
    static bool always_shown(const std::string& name);
    void _add_toast(const std::string& name, const std::string& hint, double life = TOAST_LIFE, bool important = false,
                    bool sound = true);
    const std::deque<Toast>& toasts() const { return toasts_; }
    // Whether notifications are on (the setting is the HUD's own).
    bool notifications = true;

    void _refresh();
    void _next_page();
    int page() const { return page_; }
    MenuRows _menu_rows() const;
    MenuRows _settings_rows() const;
    MenuRows _chronicle_rows() const;
    // Moves the battle view (found among the children of the root's
    // children) to the given top.
    void _shift_arena(int top_y);
    // Ages the toasts by the frame time.
    void frame(double dt);

Q_SIGNALS:
    void start_requested();
    void information_closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void update_mask();
    std::vector<std::string> args_;
    QPushButton* prompt_ = nullptr;
    std::string step_ = "start";
    std::deque<Toast> toasts_;
    int page_ = 0;
};

}  // namespace qv::ui

// Built with the automation hook's include path alone: it reaches the hook's own headers, by
// the path the shell names them with, and the engine, but not the rest of the shell or the panel.
#if __has_include("shell/PondlyApp.h") || __has_include("popover/PopoverView.h")
#error "pondly_automation's include path reaches the rest of the shell or the panel"
#endif
#if !__has_include("shell/automation/Snapshot.h") || !__has_include("engine/Session.h")
#error "pondly_automation's include path misses its own headers or the engine's"
#endif

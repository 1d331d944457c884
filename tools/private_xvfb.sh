# A private X server for the scripts that start a real window (the
# end-to-end and install tests, the screenshot, the release check and the
# benchmarks). Sourced, not run:
#
#   . "$repo/tools/private_xvfb.sh"
#   start_private_xvfb 1024x768x24     # sets xvfb_pid, exports DISPLAY
#
# The caller defines fail() (prints and exits) and stops $xvfb_pid itself.
#
# A display number of our own: Xvfb takes a free number's lock file
# (/tmp/.X<n>-lock, holding its pid) or exits at once, so the server is ours
# once the lock holds its pid; a number another server took meanwhile is
# given up for the next. The search starts at a number of this process's own,
# away from the numbers other scripts begin with. (Servers that choose with
# -displayfd were seen taking :0 without a lock file and meeting there.)
# -noreset: a server that resets when its last client leaves refuses
# connections for a moment, and a program connects only once.
start_private_xvfb() {
  _xvfb_screen=$1
  _xvfb_display=$((200 + $$ % 500))
  xvfb_pid=
  while [ -z "$xvfb_pid" ]; do
    _xvfb_display=$((_xvfb_display + 1))
    [ "$_xvfb_display" -gt 1000 ] && fail "no free X display"
    if [ -e "/tmp/.X$_xvfb_display-lock" ] || [ -e "/tmp/.X11-unix/X$_xvfb_display" ]; then
      continue
    fi
    Xvfb ":$_xvfb_display" -screen 0 "$_xvfb_screen" -nolisten tcp -noreset >/dev/null 2>&1 &
    _xvfb_candidate=$!
    _xvfb_tries=0
    while kill -0 "$_xvfb_candidate" 2>/dev/null; do
      if [ -f "/tmp/.X$_xvfb_display-lock" ] &&
        [ "$(tr -d ' \n' <"/tmp/.X$_xvfb_display-lock")" = "$_xvfb_candidate" ]; then
        xvfb_pid=$_xvfb_candidate
        break
      fi
      _xvfb_tries=$((_xvfb_tries + 1))
      [ $_xvfb_tries -gt 100 ] && { kill "$_xvfb_candidate"; fail "Xvfb did not start"; }
      sleep 0.1
    done
  done
  export DISPLAY=":$_xvfb_display"
  # Ready once its socket is there and, where xdotool is at hand, it answers.
  _xvfb_tries=0
  until [ -S "/tmp/.X11-unix/X$_xvfb_display" ] &&
    { ! command -v xdotool >/dev/null 2>&1 || xdotool getmouselocation >/dev/null 2>&1; }; do
    _xvfb_tries=$((_xvfb_tries + 1))
    [ $_xvfb_tries -gt 100 ] && fail "Xvfb does not answer"
    sleep 0.1
  done
}

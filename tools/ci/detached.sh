# Sourced by the start scripts. Runs a command that starts a server with no descriptor of ours
# beyond the standard three, so no pipe of the caller stays open for as long as the server lives.
detached() {
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      [ "$fd" -gt 2 ] && eval "exec $fd>&-"
    done
    exec "$@" </dev/null
  )
}

# The class's file server of the sshfs tests, sourced by them: an sshd on the
# loopback that serves $scratch/server/vanto over SFTP to root with a key of
# its own. start_file_server sets `served`, `port` and `sshd_pid`; the
# caller kills $sshd_pid when it is done. Needs `fail` and `scratch`.

start_file_server() {
  # As the package makes the class folder, and as the manual asks the
  # server's administrator to: the class folder and its records folder
  # sticky, owned by the share's owner.
  served=$scratch/server/vanto
  mkdir -p "$served/records"
  chmod 3775 "$served" "$served/records"
  ssh-keygen -q -t ed25519 -N '' -f "$scratch/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$scratch/client_key"
  cp "$scratch/client_key.pub" "$scratch/authorized_keys"
  port=$((20000 + RANDOM % 20000))
  cat >"$scratch/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $scratch/host_key
AuthorizedKeysFile $scratch/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
StrictModes no
UsePAM no
PidFile $scratch/sshd.pid
Subsystem sftp internal-sftp
CONFIG
  mkdir -p /run/sshd
  /usr/sbin/sshd -f "$scratch/sshd_config" -E "$scratch/sshd.log" ||
    fail "sshd did not start: $(cat "$scratch/sshd.log")"
  for _ in $(seq 50); do [[ -s $scratch/sshd.pid ]] && break; sleep 0.1; done
  sshd_pid=$(cat "$scratch/sshd.pid")
}

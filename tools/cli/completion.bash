# SPDX-License-Identifier: Apache-2.0
# Bash completion for the Velmor programs. The options and what their values
# are come from the program's own --help, so they never fall behind it:
# a value named DIR completes directories, one named FILE (or a file name
# like FILE.png) completes files, any other value is left to the user.
_velmor_complete() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=""
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD-1]}
  local help
  help=$("${COMP_WORDS[0]}" --help 2>/dev/null) || return 0
  if [[ $prev == --* && $prev != *=* ]]; then
    local value
    value=$(sed -n "s/^  \(-., \)\{0,1\}${prev//[^a-z-]/} \([^ ]*\).*/\2/p" <<<"$help" | head -n 1)
    case $value in
      "") ;;
      *DIR*) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return 0 ;;
      *FILE*|*.*|SCRIPT|JOBS*) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return 0 ;;
      *) return 0 ;;
    esac
  fi
  if [[ $cur == -* ]]; then
    local options
    options=$(sed -n 's/^  \(-., \)\{0,1\}\(--[a-z-]*\).*/\2/p' <<<"$help")
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ ${COMP_WORDS[0]} == *velmor-store && $COMP_CWORD -le 3 ]]; then
    mapfile -t COMPREPLY < <(compgen -W "create load dump check list copy" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
  return 0
}
complete -F _velmor_complete velmor-designer velmor-print velmor-store velmor-headless velmor-demo

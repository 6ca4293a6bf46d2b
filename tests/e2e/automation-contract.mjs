// The automation contract, checked on a whole surface as a program shows
// it: every node a find can name lists exactly the actions that
// "automation.perform" takes there. Self-contained, so that a host child
// (native-host.mjs) can run it from its source text.
//
// `io` gives `tree()` (the surface's tree as JSON, or null), `perform(find,
// action, value)` (the answer: "ok" or the error text) and `restore()`,
// which brings the surface back to a state to go on from after an action
// that was taken (a menu it opened dismissed, the surface shown again);
// each may be synchronous or not. `refusals` replaces the refusal expected
// for an action the surface answers in its own words. Answers
// { checked, skipped, restored, failures }: a failure names the node, the
// action, whether it was listed and the answer.
export async function checkAutomationContract(io, refusals = {}) {
  const refusal = {
    click: 'Node takes no clicks',
    secondaryClick: 'Node has no context menu',
    hover: 'Node does not track the pointer',
    unhover: 'Node does not track the pointer',
    toggle: 'Node is not a toggle',
    choose: 'Node is not a picker',
    type: 'Node is not a text field',
    submit: 'Node takes no submit',
    scroll: 'Node does not scroll',
    move: 'Node cannot reorder',
    key: 'Node takes no Delete',
    rightClick: 'Unknown action "rightClick"',
    ...refusals,
  };
  const keys = ['kind', 'text', 'label', 'symbol', 'id'];
  function* walk(node) {
    yield node;
    for (const layer of ['children', 'backgrounds', 'overlays'])
      for (const child of node[layer] ?? []) yield* walk(child);
  }
  const matches = (node, find) => keys.every((k) => !(k in find) || (node[k] ?? '') === find[k]);
  const findOf = (node) => Object.fromEntries(keys.filter((k) => node[k] !== undefined).map((k) => [k, node[k]]));
  // The node a find reaches (the first in pre-order), with the nodes around it.
  const locate = (tree, find) => {
    const path = [];
    const visit = (node) => {
      path.push(node);
      if (matches(node, find)) return true;
      for (const layer of ['children', 'backgrounds', 'overlays'])
        for (const child of node[layer] ?? []) if (visit(child)) return true;
      path.pop();
      return false;
    };
    return tree && visit(tree) ? path : null;
  };
  // A value each action can take without changing what the surface shows
  // where that is possible: no such option, the field's own text, an offset
  // that is no number, rows that are not there.
  const valueFor = (action, path) => {
    if (action === 'choose') return 'no such option \u0001';
    if (action === 'type') return [...path].reverse().find((n) => n.kind === 'textField')?.text ?? '';
    if (action === 'scroll') return 'nan';
    if (action === 'move') return { from: -1, to: -1 };
    if (action === 'key') return 'delete';
    return undefined;
  };
  const untaken = (answer) => Object.values(refusal).includes(answer) || /^(Unknown action|No node matches)/.test(answer);

  // The actions that may change what the surface shows with the values
  // above (a secondary click opens a menu, and moves the pointer only).
  const changes = ['click', 'secondaryClick', 'toggle', 'submit', 'key', 'rightClick'];
  const failures = [];
  let checked = 0;
  let skipped = 0;
  let restored = 0;
  let tree = await io.tree();
  // The finds that name one node each, from the tree as first shown.
  const finds = [...walk(tree)].filter((node) => locate(tree, findOf(node)).at(-1) === node).map(findOf);
  for (const find of finds) {
    const path = locate(tree, find);
    if (!path) {
      ++skipped; // gone after an earlier action
      continue;
    }
    if (path.at(-1).enabled === false) {
      ++skipped; // refuses every action
      continue;
    }
    let listed = path.at(-1).actions ?? [];
    for (const action of Object.keys(refusal)) {
      const isListed = listed.includes(action);
      const answer = await io.perform(find, action, valueFor(action, path));
      ++checked;
      const holds = isListed ? !untaken(answer) : answer === refusal[action];
      if (!holds) failures.push({ find, action, listed: isListed, answer });
      // What may have changed the surface: put back what it opened or
      // closed, and read the tree again where it may have changed.
      if (isListed && answer === 'ok' && changes.includes(action)) {
        await io.restore();
        ++restored;
        if (action !== 'secondaryClick') {
          // The node as it is now: gone, disabled or taking other actions.
          tree = await io.tree();
          const now = locate(tree, find)?.at(-1);
          if (!now || now.enabled === false) break;
          listed = now.actions ?? [];
        }
      }
    }
  }
  return { checked, skipped, restored, failures };
}
